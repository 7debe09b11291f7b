#include "crashsignals.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<CrashCallback> s_callback{nullptr};
std::atomic<long> s_handlerThread{0};
unsigned s_timeoutSeconds = 20;
std::atomic<int> s_crashSignal{0};
std::atomic<int> s_reportChild{0};

void resetToDefault(int sig)
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// The report took too long: end it as the crash itself would have ended the process.
void onReportTimeout(int)
{
    if (const int child = s_reportChild.load())
        kill(child, SIGKILL);
    const int sig = s_crashSignal.load();
    for (int s : kSignals)
        resetToDefault(s);
    if (sig != 0) {
        // This thread may be the crashing one, inside the crash handler, where the signal is blocked.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        raise(sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
    }
    resetToDefault(SIGALRM);
    raise(SIGALRM);
}

void onFatalSignal(int sig, siginfo_t *info, void *ucontext)
{
    // Only the first crash writes a report. A crash inside the report itself ends the process with its
    // own signal; another thread that crashes meanwhile waits, because the first thread ends the process
    // once its report is written (or the watchdog alarm does).
    const long self = static_cast<long>(syscall(SYS_gettid));
    long expected = 0;
    if (!s_handlerThread.compare_exchange_strong(expected, self)) {
        if (expected == self) {
            resetToDefault(sig);
            raise(sig);
            return;
        }
        for (;;)
            pause();
    }
    // The handlers stay in place while the report is written, so that other threads' crashes wait above.
    s_crashSignal = sig;
    {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof(sa));
        sa.sa_handler = onReportTimeout;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGALRM, &sa, nullptr);
    }
    alarm(s_timeoutSeconds);

    if (CrashCallback cb = s_callback.load()) {
        CrashContext context;
        context.signal = sig;
        context.info = info;
        context.ucontext = ucontext;
        cb(context);
    }

    for (int s : kSignals)
        resetToDefault(s);

    // Returning re-executes the faulting instruction with the default action in place; for signals sent
    // by raise/kill (SIGABRT) raise again explicitly.
    if (info == nullptr || info->si_code <= 0)
        raise(sig);
}

} // namespace

void setCrashReportChild(int pid)
{
    s_reportChild = pid;
}

bool ensureAlternateSignalStack()
{
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return true;
    // Large enough for symbolising frames and formatting the report.
    const size_t size = 256 * 1024;
    void *mem = std::malloc(size);
    if (!mem)
        return false;
    stack_t ss;
    std::memset(&ss, 0, sizeof(ss));
    ss.ss_sp = mem;
    ss.ss_size = size;
    ss.ss_flags = 0;
    if (sigaltstack(&ss, nullptr) != 0) {
        std::free(mem);
        return false;
    }
    return true; // kept for the thread's lifetime
}

bool installCrashSignals(CrashCallback callback, unsigned timeoutSeconds)
{
    s_callback.store(callback);
    s_timeoutSeconds = timeoutSeconds;

    // backtrace() loads libgcc on its first call; do that now rather than inside a crash.
    void *warm[4];
    backtrace(warm, 4);

    const bool altStack = ensureAlternateSignalStack();
    bool ok = true;
    for (int sig : kSignals) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof(sa));
        sa.sa_sigaction = onFatalSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_SIGINFO | (altStack ? SA_ONSTACK : 0);
        if (sigaction(sig, &sa, nullptr) != 0)
            ok = false;
    }
    return ok && altStack;
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "SIG?";
    }
}

} // namespace platform
