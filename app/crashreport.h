#pragma once

#include "crashsignals.h"

#include <QString>

// Crash reports: when the process crashes, a dump "crash_dump_<yyyyMMddhhmmsszzz>.dmp" in the data
// folder (format described in crashdump.h) and a symbolised stack trace
// "log/log_<yyyyMMddhhmmsszzz>_stacktrace.txt" below it. Both are written whether or not logging is on.

// Installs exceptionFilter for the fatal signals. Called first thing in main. A report that has not ended
// after alarmSeconds (a hung symboliser, a corrupted heap) is cut short.
void installCrashReports(unsigned alarmSeconds = 20);

// Computes the data folder again (after the application object exists, when the folder may depend on
// the application's own folder). The crash path cannot ask for it safely.
void refreshCrashReportPaths();

// The crash callback: generateDump, then saveStackTrace; returns 1 (the process then ends).
long exceptionFilter(const platform::CrashContext &context);

// Writes the crash dump for the crashing thread.
void generateDump(const platform::CrashContext &context);

// Writes the calling thread's symbolised stack trace file.
void saveStackTrace();
