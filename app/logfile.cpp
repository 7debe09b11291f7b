#include "logfile.h"

#include "common.h"
#include "privatefiles.h"

#include <QDate>
#include <QFileInfo>
#include <QLoggingCategory>

#include <spdlog/async.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

std::atomic<int> s_logLevel{0};
std::atomic<int> s_creationAttempts{0};
std::size_t s_maxFileBytes = 52428800;
std::size_t s_maxFiles = 10;

// The logger is made by whichever thread logs first; everyone else waits for that attempt and then
// reads the result without locking. A failed attempt is not repeated: a folder that cannot hold the file
// now would make every later message pay for another attempt.
struct LoggerState
{
    std::once_flag once;
    std::shared_ptr<spdlog::logger> logger;
};

std::mutex s_stateMutex;
std::shared_ptr<LoggerState> s_state = std::make_shared<LoggerState>();

// Set while this thread creates the logger: a message emitted meanwhile (the data folder lookup may
// complain) must not wait for the creation it is part of.
thread_local bool t_creating = false;

std::shared_ptr<LoggerState> currentState()
{
    std::lock_guard<std::mutex> lock(s_stateMutex);
    return s_state;
}

void createLogger(LoggerState &state)
{
    s_creationAttempts.fetch_add(1);
    t_creating = true;
    const QString path = logFilePath();
    t_creating = false;
    // spdlog would make a missing folder 0755.
    platform::makePrivatePath(QFileInfo(path).absolutePath());
    try {
        spdlog::init_thread_pool(8192, 1);
        // The log tells what was said in a class: each file the sink opens (rotation opens new ones) is
        // the user's alone.
        spdlog::file_event_handlers handlers;
        handlers.after_open = [](const spdlog::filename_t &, std::FILE *file) {
            if (file)
                ::fchmod(fileno(file), platform::kPrivateFileMode);
        };
        auto logger = spdlog::rotating_logger_mt("Varnolt", path.toStdString(), s_maxFileBytes, s_maxFiles, false,
                                                 handlers);
        spdlog::set_default_logger(logger);
        spdlog::set_level(spdlog::level::debug);
        spdlog::set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "{%Y-%m-%d %H:%M:%S.%e [%t] [%l] %v", spdlog::pattern_time_type::local, std::string("\r\n")));
        spdlog::flush_every(std::chrono::seconds(3));
        logger->flush_on(spdlog::level::err);
        state.logger = logger;
    } catch (const std::exception &e) {
        // A read-only or full data folder: carry on without a log file rather than end the program.
        state.logger.reset();
        spdlog::drop("Varnolt");
        fprintf(stderr, "log file %s cannot be opened (%s); file logging is off\n", path.toLocal8Bit().constData(),
                e.what());
    }
}

} // namespace

void installOutputMessage()
{
    qInstallMessageHandler(outputMessage);
    QLoggingCategory::defaultCategory()->setEnabled(QtDebugMsg, false);
}

void setLogLevel(int level)
{
    s_logLevel.store(level);
}

int logLevel()
{
    return s_logLevel.load();
}

QString logFilePath()
{
    return Common::getAppDataPath() + "/" + "log/log_" + QDate::currentDate().toString("yyyyMMdd") + ".txt";
}

bool logFileActive()
{
    return currentState()->logger != nullptr;
}

void flushLogFile()
{
    if (auto logger = currentState()->logger)
        logger->flush();
}

void setLogRotation(std::size_t maxFileBytes, std::size_t maxFiles)
{
    s_maxFileBytes = maxFileBytes;
    s_maxFiles = maxFiles;
}

void resetLogFile()
{
    std::lock_guard<std::mutex> lock(s_stateMutex);
    if (s_state->logger)
        s_state->logger->flush();
    spdlog::shutdown();
    s_state = std::make_shared<LoggerState>();
    s_creationAttempts.store(0);
}

int logFileCreationAttempts()
{
    return s_creationAttempts.load();
}

namespace {
// Base name of a source path without building a QFileInfo for every line.
QString baseName(const char *file)
{
    if (!file)
        return QString();
    const char *slash = std::strrchr(file, '/');
    return QString::fromUtf8(slash ? slash + 1 : file);
}
} // namespace

void outputMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (t_creating) {
        fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }

    const int level = s_logLevel.load();
    spdlog::level::level_enum spdLevel = spdlog::level::off;
    switch (type) {
    case QtDebugMsg:
        break; // never written
    case QtInfoMsg:
        if (level <= 1)
            spdLevel = spdlog::level::info;
        break;
    case QtWarningMsg:
        if (level <= 2)
            spdLevel = spdlog::level::warn;
        break;
    case QtCriticalMsg: // QtSystemMsg has the same value
        if (level <= 3)
            spdLevel = spdlog::level::critical;
        break;
    case QtFatalMsg:
        if (level <= 4)
            spdLevel = spdlog::level::err;
        break;
    }

    // The first message creates the file, whether or not it is written itself.
    const std::shared_ptr<LoggerState> state = currentState();
    std::call_once(state->once, createLogger, std::ref(*state));
    spdlog::logger *logger = state->logger.get();
    if (!logger || spdLevel == spdlog::level::off)
        return;

    QString text = message;
    if (text.size() > kLogMessageMaxLength) {
        text.truncate(kLogMessageMaxLength);
        text += " [TRUNCATED...]";
    }
    const QString line = "[" + baseName(context.file) + ":" + QString::number(context.line) + "]} - " + text;
    const QByteArray utf8 = line.toUtf8();
    logger->log(spdlog::source_loc{__FILE__, __LINE__, static_cast<const char *>(__FUNCTION__)}, spdLevel, "{}",
                spdlog::string_view_t(utf8.constData(), static_cast<size_t>(utf8.size())));
    if (type == QtFatalMsg)
        logger->flush();
}
