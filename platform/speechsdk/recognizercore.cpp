/*
 * Runs a recogniser's side of the service link: it checks and copies the configuration, attaches
 * to the audio stream, and starts a network thread on which a ServiceConnection lives. Calls from
 * program threads (start, stop, settings changes, arriving audio) become closures posted to that
 * connection through post, and the connection calls back into the core to fetch the config message
 * and buffered audio and to hand events and command answers to the dispatcher. Settings are
 * guarded by m_mutex, buffered audio by m_audioMutex and the connection pointer by m_connMutex;
 * shutdown clears that pointer so later posts are dropped.
 */
#include "recognizercore.h"

#include "serviceconnection.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcSpeechSdk, "speechsdk")

namespace speechsdk {
namespace detail {

namespace {
// Keeps the list's order; used for targets, phrases and candidate languages in JSON messages.
QJsonArray toArray(const std::vector<std::string> &v)
{
    QJsonArray a;
    for (const auto &s : v)
        a.append(QString::fromStdString(s));
    return a;
}

// Joins with commas and no spaces: {"de","fr"} gives "de,fr", and an empty list gives an empty
// string.
std::string joinComma(const std::vector<std::string> &v)
{
    std::string out;
    for (const auto &s : v) {
        if (!out.empty())
            out += ',';
        out += s;
    }
    return out;
}
} // namespace

RecognizerCore::RecognizerCore(Setup setup, std::function<void(const WireEvent &)> onEvent)
    : m_setup(std::move(setup))
    , m_onEvent(std::move(onEvent))
{
    if (!m_setup.config)
        throw std::invalid_argument("recognizer: no speech config");
    // Without an audio config the default microphone is used, so m_setup.audio is never null after
    // this.
    if (!m_setup.audio)
        m_setup.audio = Audio::AudioConfig::fromDefaultMicrophoneInput();
    m_stream = m_setup.audio->stream();
    // The recognition language is only checked when no auto-detection config is given; an empty
    // language passes here and becomes en-US in configMessage.
    if (!m_setup.autoDetect) {
        const std::string lang = m_setup.config->speechRecognitionLanguage();
        if (!lang.empty() && !AutoDetectSourceLanguageConfig::isLanguageTag(lang))
            throw std::invalid_argument("recognizer: not a language code: \"" + lang + "\"");
    }
    // Assigned into the recogniser's own collection, so later writes here are independent of the
    // config object's collection.
    m_properties = m_setup.config->properties();
    m_targets = m_setup.targets;
    // Makes TargetLanguages show the initial targets before anything reads it.
    syncTargetsProperty();
    // Attaching comes after every check and before the thread is created, so a constructor that
    // throws leaves no thread behind.
    m_stream->attach(this); // throws when another recogniser reads the stream

    m_ioThread = new QThread;
    m_ioThread->setObjectName("speechsdk-net");
    m_ioThread->start();
    // The connection is created here and then moved to the network thread, so its timer and socket
    // work there; every later call on it goes through queued invocations.
    m_conn = new ServiceConnection(this);
    m_conn->moveToThread(m_ioThread);

    // Installed last; from now on each property write is forwarded to the service through
    // onPropertySet.
    m_properties.setObserver([this](int id, const std::string &value) { onPropertySet(id, value); });
}

RecognizerCore::~RecognizerCore()
{
    shutdown();
}

void RecognizerCore::shutdown()
{
    // exchange lets only the first caller proceed, whether shutdown is reached from the
    // recogniser, this destructor or an event handler.
    if (m_shutdown.exchange(true))
        return;
    *m_alive = false;
    m_properties.setObserver(nullptr);
    m_dispatcher.shutdown();
    // Detaching stops the stream from calling acceptAudio and streamClosed on this core.
    m_stream->detach(this);
    ServiceConnection *conn = nullptr;
    {
        // Taking and clearing the pointer under m_connMutex makes a post racing with shutdown see
        // null and drop its closure.
        std::lock_guard<std::mutex> lock(m_connMutex);
        conn = m_conn;
        m_conn = nullptr;
    }
    if (conn) {
        // The connection is deleted on its own thread, where its socket and timer live, and this
        // call blocks until that is done; the thread is then stopped and joined.
        QMetaObject::invokeMethod(conn, [conn] { delete conn; }, Qt::BlockingQueuedConnection);
        m_ioThread->quit();
        m_ioThread->wait();
    }
    delete m_ioThread;
    m_ioThread = nullptr;
}

void RecognizerCore::post(std::function<void(ServiceConnection *)> fn)
{
    // The lock is held while queuing so shutdown cannot clear and delete the connection between
    // the check and the invoke.
    std::lock_guard<std::mutex> lock(m_connMutex);
    if (!m_conn)
        return;
    ServiceConnection *conn = m_conn;
    // Closures posted to one object run on the network thread in posting order, so a start posted
    // before a stop is handled first.
    QMetaObject::invokeMethod(conn, [conn, fn = std::move(fn)] { fn(conn); }, Qt::QueuedConnection);
}

std::future<void> RecognizerCore::start()
{
    // The promise is shared with the closure and settled later by ServiceConnection through
    // complete.
    auto promise = std::make_shared<std::promise<void>>();
    std::future<void> f = promise->get_future();
    // After release a start fails at once with std::logic_error.
    if (m_shutdown) {
        promise->set_exception(std::make_exception_ptr(std::logic_error("recognizer released")));
        return f;
    }
    post([promise](ServiceConnection *c) { c->start(promise); });
    return f;
}

std::future<void> RecognizerCore::stop()
{
    auto promise = std::make_shared<std::promise<void>>();
    std::future<void> f = promise->get_future();
    // After release a stop succeeds at once, since nothing is running.
    if (m_shutdown) {
        promise->set_value();
        return f;
    }
    post([promise](ServiceConnection *c) { c->stop(promise); });
    return f;
}

void RecognizerCore::addTarget(const std::string &language)
{
    // An empty language is rejected; adding one already present changes nothing and sends nothing.
    if (language.empty())
        throw std::invalid_argument("recognizer: empty target language");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::find(m_targets.begin(), m_targets.end(), language) != m_targets.end())
            return;
        m_targets.push_back(language);
    }
    // Called outside m_mutex because targets() takes that lock itself.
    syncTargetsProperty();
    const QJsonObject msg{{"type", "addTarget"}, {"language", QString::fromStdString(language)}};
    // Sent only if the connection is up; otherwise the list reaches the service in the next config
    // message.
    post([msg](ServiceConnection *c) { c->sendIfConnected(msg); });
}

void RecognizerCore::removeTarget(const std::string &language)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find(m_targets.begin(), m_targets.end(), language);
        // Removing a language that is not a target changes nothing and sends nothing.
        if (it == m_targets.end())
            return;
        m_targets.erase(it);
    }
    syncTargetsProperty();
    const QJsonObject msg{{"type", "removeTarget"}, {"language", QString::fromStdString(language)}};
    post([msg](ServiceConnection *c) { c->sendIfConnected(msg); });
}

std::vector<std::string> RecognizerCore::targets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_targets;
}

void RecognizerCore::syncTargetsProperty()
{
    // Called after each change of m_targets and after a user writes the property, so the property
    // shows the current list.
    m_properties.setSilently(static_cast<int>(PropertyId::TargetLanguages), joinComma(targets()));
}

void RecognizerCore::setPhrases(const std::vector<std::string> &phrases)
{
    double weight;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The list and the current weight are read together under the lock, so the message pairs
        // this list with a consistent weight.
        m_phrases = phrases;
        weight = m_phraseWeight;
    }
    // Each update carries the whole phrase list together with the weight.
    const QJsonObject msg{{"type", "phrases"}, {"phrases", toArray(phrases)}, {"weight", weight}};
    post([msg](ServiceConnection *c) { c->sendIfConnected(msg); });
}

std::vector<std::string> RecognizerCore::phrases() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_phrases;
}

void RecognizerCore::setPhraseWeight(double weight)
{
    std::vector<std::string> phrases;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A weight change resends the stored phrases with the new weight, in the same message
        // shape as setPhrases.
        m_phraseWeight = weight;
        phrases = m_phrases;
    }
    const QJsonObject msg{{"type", "phrases"}, {"phrases", toArray(phrases)}, {"weight", weight}};
    post([msg](ServiceConnection *c) { c->sendIfConnected(msg); });
}

double RecognizerCore::phraseWeight() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_phraseWeight;
}

void RecognizerCore::onPropertySet(int id, const std::string &value)
{
    // A write to TargetLanguages is overwritten with the real list, which keeps the property
    // read-only.
    if (id == static_cast<int>(PropertyId::TargetLanguages)) {
        syncTargetsProperty(); // a view of the targets: change them with add/removeTargetLanguage
        return;
    }
    QJsonObject msg;
    // The token has its own message type; any other property is forwarded by its numeric id.
    if (id == static_cast<int>(PropertyId::AuthorizationToken))
        msg = QJsonObject{{"type", "token"}, {"token", QString::fromStdString(value)}};
    else
        msg = QJsonObject{{"type", "property"}, {"id", id}, {"value", QString::fromStdString(value)}};
    post([msg](ServiceConnection *c) { c->sendIfConnected(msg); });
}

QJsonObject RecognizerCore::configMessage() const
{
    // Built on the network thread at each connection, so it carries the settings as they stand at
    // that moment.
    const SpeechConfig &cfg = *m_setup.config;
    QJsonObject auth;
    switch (cfg.authKind()) {
    case SpeechConfig::AuthKind::SubscriptionKey:
        auth["kind"] = "key";
        break;
    case SpeechConfig::AuthKind::AuthorizationToken:
        auth["kind"] = "token";
        break;
    case SpeechConfig::AuthKind::Endpoint:
        auth["kind"] = "endpoint";
        break;
    }
    // Key, region and endpoint are sent for every auth kind.
    auth["key"] = QString::fromStdString(cfg.subscriptionKey());
    auth["region"] = QString::fromStdString(cfg.region());
    auth["endpoint"] = QString::fromStdString(cfg.endpoint());
    // The recogniser's own copy: a token refreshed on the recogniser wins over the config's.
    auth["token"] = QString::fromStdString(m_properties.getProperty(PropertyId::AuthorizationToken));

    QJsonObject props;
    // Each property is keyed by its numeric id as a decimal string, so id 5 becomes "5".
    for (const auto &kv : m_properties.all())
        props[QString::number(kv.first)] = QString::fromStdString(kv.second);

    QJsonObject msg{{"type", "config"}, {"mode", QString::fromStdString(m_setup.mode)}, {"auth", auth},
                    {"properties", props}};
    std::string lang = m_properties.getProperty(PropertyId::RecognitionLanguage);
    // An empty recognition language falls back to en-US, matching what results report without
    // auto-detection.
    if (lang.empty())
        lang = "en-US";
    msg["recognitionLanguage"] = QString::fromStdString(lang);
    // Without an auto-detection config the candidate list is empty.
    msg["candidates"] = m_setup.autoDetect ? toArray(m_setup.autoDetect->languages()) : QJsonArray();
    {
        // Targets, phrases and weight are read under one lock so the message holds one consistent
        // set.
        std::lock_guard<std::mutex> lock(m_mutex);
        msg["targets"] = toArray(m_targets);
        msg["phrases"] = toArray(m_phrases);
        msg["phraseWeight"] = m_phraseWeight;
    }
    switch (m_setup.audio->kind()) {
    case Audio::AudioConfig::Kind::DefaultMicrophone:
        msg["audioSource"] = "microphone";
        break;
    case Audio::AudioConfig::Kind::WavFile:
        msg["audioSource"] = "file";
        break;
    case Audio::AudioConfig::Kind::Stream:
        msg["audioSource"] = "stream";
        break;
    }
    return msg;
}

size_t RecognizerCore::pendingBytes() const
{
    std::lock_guard<std::mutex> lock(m_audioMutex);
    // Bytes buffered plus bytes handed to the socket and not yet reported written; 4000 buffered
    // and 1000 in flight give 5000. A negative in-flight count is taken as zero.
    return static_cast<size_t>(m_pending.size()) + static_cast<size_t>(std::max<qint64>(0, m_inFlight.load()));
}

void RecognizerCore::acceptAudio(const uint8_t *data, size_t size)
{
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(m_audioMutex);
        // A flush is posted only when the buffer goes from empty to non-empty: the queued flush
        // takes everything appended before it runs, so later writes need no flush of their own.
        wasEmpty = m_pending.isEmpty();
        m_pending.append(reinterpret_cast<const char *>(data), static_cast<int>(size));
    }
    if (wasEmpty)
        post([](ServiceConnection *c) { c->flushAudio(); });
}

void RecognizerCore::streamClosed()
{
    // The end of the stream is handed to the network thread, which sends it once a recognition is
    // running.
    post([](ServiceConnection *c) { c->streamEnded(); });
}

QByteArray RecognizerCore::takePendingAudio()
{
    std::lock_guard<std::mutex> lock(m_audioMutex);
    QByteArray out;
    // Swapping empties the buffer and hands over its contents in one step under the lock.
    out.swap(m_pending);
    return out;
}

void RecognizerCore::dropPendingAudio()
{
    std::lock_guard<std::mutex> lock(m_audioMutex);
    m_pending.clear();
    // In-flight bytes are reset with the buffer, since a failed or ended recognition no longer
    // waits for them.
    m_inFlight = 0;
}

void RecognizerCore::noteSent(qint64 bytes)
{
    m_inFlight += bytes;
}

void RecognizerCore::noteWritten(qint64 bytes)
{
    // Subtracts with a floor of zero in a compare-exchange loop, so a count reset by
    // dropPendingAudio while writes are still reported stays at zero: 0 in flight and 500 written
    // leave 0.
    qint64 v = m_inFlight.load();
    while (!m_inFlight.compare_exchange_weak(v, std::max<qint64>(0, v - bytes))) {
    }
}

void RecognizerCore::deliver(const WireEvent &event)
{
    // Events arriving after shutdown are dropped before reaching the dispatcher.
    if (m_shutdown)
        return;
    // The item owns what it needs: a handler may release the recogniser (and this core) while it runs.
    m_dispatcher.post([alive = m_alive, onEvent = m_onEvent, event] {
        if (*alive && onEvent)
            onEvent(event);
    });
}

void RecognizerCore::complete(std::shared_ptr<std::promise<void>> promise, std::exception_ptr error)
{
    auto settle = [promise, error] {
        if (error)
            promise->set_exception(error);
        else
            promise->set_value();
    };
    // After shutdown the promise is settled here on the calling thread instead of through the
    // dispatcher.
    if (m_shutdown) {
        settle();
        return;
    }
    // Through the dispatcher: every event sent before the answer is raised before the wait ends.
    m_dispatcher.post(settle);
}

} // namespace detail
} // namespace speechsdk
