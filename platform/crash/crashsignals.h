#pragma once

#include <csignal>

namespace platform {

// What the crashing thread knows about its crash; handed to the crash callback.
struct CrashContext
{
    int signal = 0;
    const siginfo_t *info = nullptr;
    const void *ucontext = nullptr; // ucontext_t of the interrupted code
};

using CrashCallback = void (*)(const CrashContext &context);

// Installs handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT that run on an alternate stack (so a
// stack overflow still gets its report). The callback runs once on the crashing thread; afterwards the
// signal is raised again with the default action, so the process ends as the signal says (exit status,
// core file). A second crash while the callback runs ends the process at once. A watchdog alarm ends a
// callback that hangs (inside a corrupted heap, or waiting for a child process that never answers) after
// timeoutSeconds: the child is killed and the process ends by the crash's own signal all the same.
bool installCrashSignals(CrashCallback callback, unsigned timeoutSeconds = 20);

// A child process the report is waiting for (the symboliser), or 0 when there is none: the watchdog alarm
// kills it along with the report. Async-signal-safe.
void setCrashReportChild(int pid);

// Gives the calling thread its own alternate signal stack; threads made after start-up that may overflow
// their stack call it. The thread that installs the handlers has one already.
bool ensureAlternateSignalStack();

// The conventional name of a signal ("SIGSEGV"), or "SIG?" for others. Async-signal-safe.
const char *signalName(int signal);

} // namespace platform
