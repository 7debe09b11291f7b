/*
 * Wraps the PocketSphinx C decoder for one English utterance at a time, and builds to a stub when
 * CLOUDDOUBLE_HAVE_POCKETSPHINX is not defined, in which every query answers false or an empty
 * string. The constructor loads the model once. begin, process, partial and end then drive that
 * same decoder, with Impl::inUtt tracking whether an utterance is open so each call can skip work
 * outside one.
 */
#include "pocketsphinxdecoder.h"

#include <QFileInfo>

#include <cstdio>

#ifdef CLOUDDOUBLE_HAVE_POCKETSPHINX
#include <pocketsphinx.h>
#endif

namespace cd {

struct PocketSphinxDecoder::Impl
{
#ifdef CLOUDDOUBLE_HAVE_POCKETSPHINX
    cmd_ln_t *config = nullptr;
    ps_decoder_t *ps = nullptr;
    // True between begin() and end(); process() and partial() do nothing while it is false.
    bool inUtt = false;
#endif
};

PocketSphinxDecoder::PocketSphinxDecoder()
    : m_impl(std::make_unique<Impl>())
{
#ifdef CLOUDDOUBLE_HAVE_POCKETSPHINX
    const QByteArray dir = QByteArray(POCKETSPHINX_MODELDIR) + "/en-us";
    const QByteArray hmm = dir + "/en-us";
    const QByteArray lm = dir + "/en-us.lm.bin";
    const QByteArray dict = dir + "/cmudict-en-us.dict";
    // The sample rate matches the 16 kHz PCM of the speech protocol, and the log goes to /dev/null
    // so the library's output stays out of the double's stderr.
    m_impl->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                 dict.constData(), "-samprate", "16000", "-logfn", "/dev/null", nullptr);
    if (m_impl->config)
        m_impl->ps = ps_init(m_impl->config);
    // Also reached when cmd_ln_init failed: ps then stays null, ok() is false and every later call
    // returns at once.
    if (!m_impl->ps)
        std::fprintf(stderr, "clouddouble: PocketSphinx could not load its English model from %s\n", dir.constData());
#endif
}

PocketSphinxDecoder::~PocketSphinxDecoder()
{
#ifdef CLOUDDOUBLE_HAVE_POCKETSPHINX
    // The decoder is freed first, then the configuration it was built from.
    if (m_impl->ps)
        ps_free(m_impl->ps);
    if (m_impl->config)
        cmd_ln_free_r(m_impl->config);
#endif
}

bool PocketSphinxDecoder::available()
{
#ifdef CLOUDDOUBLE_HAVE_POCKETSPHINX
    return true;
#else
    return false;
#endif
}

bool PocketSphinxDecoder::modelInstalled()
{
#ifdef CLOUDDOUBLE_HAVE_POCKETSPHINX
    const QString dir = QString::fromUtf8(POCKETSPHINX_MODELDIR) + "/en-us";
    return QFileInfo(dir + "/en-us").isDir() && QFileInfo::exists(dir + "/en-us.lm.bin")
           && QFileInfo::exists(dir + "/cmudict-en-us.dict");
#else
    return false;
#endif
}

bool PocketSphinxDecoder::ok() const
{
#ifdef CLOUDDOUBLE_HAVE_POCKETSPHINX
    return m_impl->ps != nullptr;
#else
    return false;
#endif
}

void PocketSphinxDecoder::begin()
{
#ifdef CLOUDDOUBLE_HAVE_POCKETSPHINX
    if (!m_impl->ps)
        return;
    // An utterance that is still open is ended first, so ps_start_utt is never called twice in a
    // row.
    if (m_impl->inUtt)
        ps_end_utt(m_impl->ps);
    ps_start_utt(m_impl->ps);
    m_impl->inUtt = true;
#endif
}

void PocketSphinxDecoder::process(const short *samples, int count)
{
#ifdef CLOUDDOUBLE_HAVE_POCKETSPHINX
    if (m_impl->ps && m_impl->inUtt && count > 0)
        ps_process_raw(m_impl->ps, samples, static_cast<size_t>(count), FALSE, FALSE);
#else
    (void)samples;
    (void)count;
#endif
}

QString PocketSphinxDecoder::partial()
{
#ifdef CLOUDDOUBLE_HAVE_POCKETSPHINX
    if (!m_impl->ps || !m_impl->inUtt)
        return QString();
    const char *hyp = ps_get_hyp(m_impl->ps, nullptr);
    return hyp ? QString::fromUtf8(hyp) : QString();
#else
    return QString();
#endif
}

QString PocketSphinxDecoder::end()
{
#ifdef CLOUDDOUBLE_HAVE_POCKETSPHINX
    if (!m_impl->ps || !m_impl->inUtt)
        return QString();
    // Ending the utterance first lets the hypothesis cover the last frames; inUtt is cleared so
    // partial() returns empty until the next begin().
    ps_end_utt(m_impl->ps);
    m_impl->inUtt = false;
    const char *hyp = ps_get_hyp(m_impl->ps, nullptr);
    return hyp ? QString::fromUtf8(hyp) : QString();
#else
    return QString();
#endif
}

} // namespace cd
