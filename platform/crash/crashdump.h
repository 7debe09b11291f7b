#pragma once

#include "crashsignals.h"

#include <cstddef>

// The crash dump file ("crash_dump_<time>.dmp") is our own plain-text format, written with
// async-signal-safe calls only, so that it is produced even when the heap is corrupt:
//
//   VARNOLT-CRASH-DUMP 1
//   signal: <number> <name>
//   code: <si_code>
//   address: 0x<fault address, 16 hex digits>
//   pid: <process id>
//   tid: <thread id of the crashing thread>
//   time: <local time yyyy-MM-dd HH:mm:ss.zzz>
//   executable: <path of the running program>
//   registers:                       (x86-64 and aarch64; absent elsewhere)
//   <name> 0x<value>                 (one line per register)
//   frames: <count>
//   0x<return address>               (innermost first, at most 64)
//   maps:
//   <the process's /proc/self/maps at the time of the crash, verbatim>
//   end
//
// Lines end in "\n". A reader maps each frame address to a module with the "maps" section and then
// symbolises it offline (addr2line -e <module> <address - module start + offset>).
namespace platform {

// Remembers the local time offset and the executable's path, which cannot be asked for safely inside a
// signal handler. Called when the handlers are installed.
void prepareCrashDump();

// Local time as "yyyyMMddhhmmsszzz" (17 characters and a terminating zero). Async-signal-safe.
void crashTimestamp(char out[18]);

// Writes the dump. 0 on success; otherwise the errno of the failed step, with *openFailed telling
// whether the file could not be created at all. Async-signal-safe.
int writeCrashDump(const char *path, const CrashContext &context, bool *openFailed);

// Creates a folder and its missing parents (like mkdir -p), each new one for the owner alone (0700).
// Async-signal-safe. 0 or errno.
int makePath(const char *path);

} // namespace platform
