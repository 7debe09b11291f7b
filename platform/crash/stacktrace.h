#pragma once

#include <string>
#include <vector>

namespace platform {

// One frame of a captured stack, as far as it could be resolved.
struct StackFrame
{
    void *address = nullptr;
    std::string module; // the file of the executable or library that holds the address
    std::string symbol; // demangled function name; empty when unknown
    std::string file;   // source file; empty when unknown
    int line = 0;       // source line; 0 when unknown
};

// Finds addr2line once (outside any crash) so that symbolising later does not search PATH.
void prepareSymbolizer();

// Up to maxFrames return addresses of the calling thread, innermost first, none skipped.
std::vector<void *> captureStack(int maxFrames = 64);

// Resolves addresses to modules (dl_iterate_phdr), dynamic symbols (dladdr) and, when the debug
// information is there, function, file and line (addr2line, one run per module). exactPc is an address
// that is itself an instruction (the interrupted one) rather than a return address; return addresses are
// looked up one byte earlier so that the call's own line is named.
std::vector<StackFrame> symbolize(const std::vector<void *> &addresses, const void *exactPc = nullptr);

// The trace text: "Stack Trace:\n", one line per frame, then "\r\n". Frame lines:
// "[i] symbol at file:line\n", "[i] symbol (line info unknown)\n" or "[i] Unknown\n".
std::string formatStackTrace(const std::vector<StackFrame> &frames);

} // namespace platform
