/*
 * Sets up crash reporting and writes the reports when a crash happens. installCrashReports stores
 * the data folder in a fixed buffer, prepares the dump writer and the symboliser, then registers
 * exceptionFilter for fatal signals. On a crash, exceptionFilter saves the interrupted instruction
 * address, writes the dump, then writes the stack trace. Both reports take their paths from the
 * stored folder, which refreshCrashReportPaths updates.
 */
#include "crashreport.h"

#include "common.h"
#include "crashdump.h"
#include "stacktrace.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// Paths are prepared outside the crash: asking Qt for them in a signal handler would allocate.
char s_dataDir[PATH_MAX] = {0};
// The interrupted instruction's address, taken from the signal context; saveStackTrace passes it
// to symbolize. It stays null when there is no context or the architecture is not handled.
const void *s_exactPc = nullptr;

// Serialises trace writers; a plain flag because the writers are crashing threads.
std::atomic_flag s_traceLock = ATOMIC_FLAG_INIT;

void rememberDataDir()
{
    const QByteArray dir = QDir::cleanPath(Common::getAppDataPath()).toLocal8Bit();
    // The copy stops at sizeof(s_dataDir) - 1 bytes so the terminator always fits; a longer folder
    // path is cut short.
    const size_t n = static_cast<size_t>(dir.size()) < sizeof(s_dataDir) - 1 ? static_cast<size_t>(dir.size())
                                                                              : sizeof(s_dataDir) - 1;
    std::memcpy(s_dataDir, dir.constData(), n);
    s_dataDir[n] = '\0';
}

const void *interruptedPc(const void *uc)
{
    if (!uc)
        return nullptr;
#if defined(__x86_64__)
    // The saved x86-64 instruction pointer register of the interrupted thread.
    return reinterpret_cast<const void *>(static_cast<const ucontext_t *>(uc)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void *>(static_cast<const ucontext_t *>(uc)->uc_mcontext.pc);
#else
    return nullptr;
#endif
}

} // namespace

void installCrashReports(unsigned alarmSeconds)
{
    rememberDataDir();
    platform::prepareCrashDump();
    platform::prepareSymbolizer();
    platform::installCrashSignals([](const platform::CrashContext &context) { exceptionFilter(context); },
                                  alarmSeconds);
}

void refreshCrashReportPaths()
{
    rememberDataDir();
}

long exceptionFilter(const platform::CrashContext &context)
{
    // This must be set before saveStackTrace runs, because that function reads it.
    s_exactPc = interruptedPc(context.ucontext);
    generateDump(context);
    saveStackTrace();
    return 1;
}

void generateDump(const platform::CrashContext &context)
{
    // The buffer holds 17 digits (yyyyMMddhhmmsszzz) plus the terminating zero.
    char stamp[18];
    platform::crashTimestamp(stamp);
    char path[PATH_MAX + 64];
    snprintf(path, sizeof(path), "%s/crash_dump_%s.dmp", s_dataDir, stamp);

    platform::makePath(s_dataDir);
    bool openFailed = false;
    const int error = platform::writeCrashDump(path, context, &openFailed);
    // When the file cannot be opened, error holds that failure's code and nothing was written.
    // Only that case logs this message and returns early.
    if (openFailed) {
        qCritical() << "Failed to create DMP file handle, error code:" << error;
        return;
    }
    if (error == 0)
        qDebug() << "DMP file generated:" << path;
    else
        qCritical() << "Failed to generate DMP file:" << path << ", error code:" << error;
}

void saveStackTrace()
{
    const std::vector<platform::StackFrame> frames = platform::symbolize(platform::captureStack(64), s_exactPc);
    const std::string text = platform::formatStackTrace(frames);

    // The loop spins until no other crashing thread holds the flag. The Unlock guard clears the
    // flag on every return below.
    while (s_traceLock.test_and_set(std::memory_order_acquire)) {
    }
    struct Unlock
    {
        ~Unlock() { s_traceLock.clear(std::memory_order_release); }
    } unlock;

    char stamp[18];
    platform::crashTimestamp(stamp);
    char dir[PATH_MAX + 16];
    snprintf(dir, sizeof(dir), "%s/log", s_dataDir);
    char path[PATH_MAX + 64];
    snprintf(path, sizeof(path), "%s/log_%s_stacktrace.txt", dir, stamp);

    if (platform::makePath(dir) != 0) {
        qCritical() << "Failed to create log directory:" << QFileInfo(QString::fromLocal8Bit(dir)).absoluteFilePath();
        return;
    }
    // O_APPEND makes two traces with the same millisecond stamp add to one file instead of
    // overwriting it. Mode 0600 keeps the file to the user.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCritical() << "Failed to open log file:" << path;
        return;
    }
    bool ok = true;
    size_t off = 0;
    // A write may take only part of the text, so the loop continues from off. A call interrupted
    // by a signal (EINTR) is retried.
    while (off < text.size()) {
        const ssize_t w = ::write(fd, text.data() + off, text.size() - off);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        off += static_cast<size_t>(w);
    }
    // EINVAL means the file cannot be synced, so it does not count as a failure.
    if (::fsync(fd) != 0 && errno != EINVAL)
        ok = false;
    if (!ok)
        qCritical() << "Failed to flush log file:" << path;
    ::close(fd);
}
