/*
 * Catches the three termination signals through a self-pipe. install opens a non-blocking pipe and
 * points each signal at a handler that writes the signal number as one byte. A socket notifier on
 * the read end then calls readPipe, which emits terminationRequested once per byte. The pipe and
 * the counter are file-level statics, so only one installed object can exist at a time.
 */
#include "terminationsignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int s_pipe[2] = {-1, -1};
// Counts the signals received since install. The handler uses the old count to tell the first
// signal from later ones.
std::atomic<int> s_received{0};

void restoreDefault(int sig)
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// Async-signal-safe: an atomic, write, and for the second signal sigaction and raise.
void onTerminationSignal(int sig)
{
    // fetch_add returns the previous value. The first signal sees 0 and goes to the pipe; a later
    // one restores the default action and re-raises.
    if (s_received.fetch_add(1) > 0) {
        restoreDefault(sig);
        raise(sig);
        return;
    }
    // write may change errno under the code the signal interrupted, so errno is saved and put
    // back.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    if (write(s_pipe[1], &byte, 1) < 0) {
        // The pipe is full or gone: nothing safe is left to do but end the way the signal says.
        restoreDefault(sig);
        raise(sig);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    for (int sig : kSignals)
        restoreDefault(sig);
    delete m_notifier;
    m_notifier = nullptr;
    close(s_pipe[0]);
    close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

bool TerminationSignals::install()
{
    // A second call, or a second object while the pipe is open, fails here.
    if (m_installed || s_pipe[0] >= 0)
        return false;
    // O_NONBLOCK keeps the handler's write from blocking on a full pipe and lets readPipe's loop
    // end once the pipe is empty. O_CLOEXEC keeps the descriptors out of programs started later.
    if (pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        s_pipe[0] = s_pipe[1] = -1;
        return false;
    }
    // Reset so that after a new install the next signal counts as the first.
    s_received = 0;
    for (int sig : kSignals) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof(sa));
        sa.sa_handler = onTerminationSignal;
        sigemptyset(&sa.sa_mask);
        // System calls interrupted by the handler resume instead of failing with EINTR.
        sa.sa_flags = SA_RESTART;
        if (sigaction(sig, &sa, nullptr) != 0) {
            for (int s : kSignals)
                restoreDefault(s);
            close(s_pipe[0]);
            close(s_pipe[1]);
            s_pipe[0] = s_pipe[1] = -1;
            return false;
        }
    }
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    m_installed = true;
    return true;
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    // One activation may cover several bytes, so reading goes on until read fails because the pipe
    // is empty.
    while (read(s_pipe[0], &byte, 1) == 1)
        emit terminationRequested(static_cast<int>(byte));
}

const char *TerminationSignals::signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "SIG?";
    }
}

} // namespace platform
