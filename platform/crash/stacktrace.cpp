/*
 * Turns return addresses into function names, source files and lines. symbolize adjusts each
 * address to fall inside its call, takes a dladdr symbol as a first guess and finds the loaded
 * module with dl_iterate_phdr. It then groups module-relative offsets by module and runs one
 * addr2line child per module, whose output replaces names and fills in file and line.
 * prepareSymbolizer caches the executable path and locates addr2line; symbolize calls it itself
 * when that has not happened. Unlike the crash dump writer, this code allocates and forks, and it
 * registers each child with setCrashReportChild so the crash watchdog alarm can kill it.
 */
#include "stacktrace.h"

#include "crashsignals.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// Empty when no addr2line was found; lookups then keep only the dladdr names.
char s_addr2line[PATH_MAX] = {0};
char s_exePath[PATH_MAX] = {0};

struct ModuleLookup
{
    uintptr_t address = 0;
    // Output: the module's load address, subtracted from an address to get the offset addr2line
    // expects.
    uintptr_t bias = 0;
    std::string name;
    bool found = false;
};

int findModule(struct dl_phdr_info *info, size_t, void *data)
{
    auto *lookup = static_cast<ModuleLookup *>(data);
    // Only loaded segments count, each as a half-open range; returning 1 stops dl_iterate_phdr at
    // the first match.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (lookup->address >= start && lookup->address < start + ph.p_memsz) {
            lookup->bias = info->dlpi_addr;
            lookup->name = info->dlpi_name ? info->dlpi_name : "";
            lookup->found = true;
            return 1;
        }
    }
    return 0;
}

std::string demangle(const char *name)
{
    if (!name || !*name)
        return std::string();
    int status = 0;
    // The demangled text is malloc'd by the runtime and freed here; if demangling fails, the raw
    // name is returned.
    char *out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status == 0 && out) {
        std::string s(out);
        std::free(out);
        return s;
    }
    return std::string(name);
}

// Runs addr2line on one module; returns "function\nfile:line\n" pairs, one per address.
std::string runAddr2line(const std::string &module, const std::vector<uintptr_t> &offsets)
{
    if (!s_addr2line[0] || offsets.empty())
        return std::string();
    // -f adds a function line before each file:line line and -C demangles it, so the output has
    // two lines per offset, in argument order.
    std::vector<std::string> args = {"addr2line", "-C", "-f", "-e", module};
    for (uintptr_t off : offsets) {
        char buf[32];
        snprintf(buf, sizeof(buf), "0x%lx", static_cast<unsigned long>(off));
        args.emplace_back(buf);
    }
    std::vector<char *> argv;
    // argv points into the strings in args, which must outlive the execve call.
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0)
        return std::string();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::string();
    }
    // Only the parent registers the child, and clears it again once the child has been reaped.
    if (pid > 0)
        setCrashReportChild(static_cast<int>(pid));
    if (pid == 0) {
        // The child's stdout goes to the pipe, its stderr to /dev/null, and it runs with an empty
        // environment; if execve fails, _exit(127) ends it without running the parent's exit
        // handlers, and the parent reads nothing.
        dup2(fds[1], STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            dup2(devnull, STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        char *envp[] = {nullptr};
        execve(s_addr2line, argv.data(), envp);
        _exit(127);
    }
    // The parent closes its write end, so the read loop sees end of file once the child exits.
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // The child is reaped, retrying on EINTR; its exit status is ignored.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    setCrashReportChild(0);
    return out;
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // A final newline does not produce an empty last line, while empty lines in the middle are
    // kept: "a\n\nb\n" gives "a", "", "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

void prepareSymbolizer()
{
    const ssize_t n = readlink("/proc/self/exe", s_exePath, sizeof(s_exePath) - 1);
    s_exePath[n > 0 ? n : 0] = '\0';
    const char *path = getenv("PATH");
    // An unset or empty PATH falls back to the standard system folders.
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The <= test also visits the last entry, which has no colon after it. An empty entry (end ==
    // start) is skipped, the first executable match wins, and candidates too long for the buffer
    // are skipped.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/addr2line";
        if (end > start && access(candidate.c_str(), X_OK) == 0 && candidate.size() < sizeof(s_addr2line)) {
            std::memcpy(s_addr2line, candidate.c_str(), candidate.size() + 1);
            return;
        }
        start = end + 1;
    }
}

std::vector<void *> captureStack(int maxFrames)
{
    // At least one slot is asked for, and the result shrinks to the frames actually captured, the
    // innermost belonging to captureStack itself.
    std::vector<void *> frames(static_cast<size_t>(maxFrames > 0 ? maxFrames : 1));
    const int n = backtrace(frames.data(), static_cast<int>(frames.size()));
    frames.resize(static_cast<size_t>(n > 0 ? n : 0));
    return frames;
}

std::vector<StackFrame> symbolize(const std::vector<void *> &addresses, const void *exactPc)
{
    // If readlink failed, the path stays empty and preparation runs again on every call.
    if (!s_exePath[0])
        prepareSymbolizer();

    std::vector<StackFrame> frames(addresses.size());
    // module -> (frame index, offset inside the module)
    std::map<std::string, std::vector<std::pair<size_t, uintptr_t>>> perModule;

    for (size_t i = 0; i < addresses.size(); ++i) {
        StackFrame &f = frames[i];
        f.address = addresses[i];
        const uintptr_t addr = reinterpret_cast<uintptr_t>(addresses[i]);
        // Return addresses point just past the call. One less lands inside the call instruction,
        // so the lookup finds the calling function and line even when the call is the function's
        // last instruction. The exact pc, and 0, are used as they are.
        const uintptr_t pc = (addresses[i] == exactPc || addr == 0) ? addr : addr - 1;

        Dl_info info;
        std::memset(&info, 0, sizeof(info));
        // dladdr names only symbols in the dynamic symbol table; addr2line overrides the name when
        // it knows one.
        if (dladdr(reinterpret_cast<void *>(pc), &info) && info.dli_sname)
            f.symbol = demangle(info.dli_sname);

        ModuleLookup lookup;
        lookup.address = pc;
        dl_iterate_phdr(findModule, &lookup);
        // A frame outside every module keeps only its address and any dladdr name.
        if (!lookup.found)
            continue;
        // The main program is listed without a name.
        f.module = lookup.name.empty() ? std::string(s_exePath) : lookup.name;
        if (!f.module.empty())
            perModule[f.module].push_back({i, pc - lookup.bias});
    }

    // The map is ordered by module name, so modules are processed in that order; within a module,
    // offsets keep frame order and match addr2line's output pairs.
    for (const auto &entry : perModule) {
        std::vector<uintptr_t> offsets;
        for (const auto &p : entry.second)
            offsets.push_back(p.second);
        const std::vector<std::string> lines = splitLines(runAddr2line(entry.first, offsets));
        // Both bounds are checked, so output that is short or missing leaves the remaining frames
        // as they were.
        for (size_t k = 0; k < entry.second.size() && 2 * k + 1 < lines.size(); ++k) {
            StackFrame &f = frames[entry.second[k].first];
            const std::string &function = lines[2 * k];
            std::string location = lines[2 * k + 1];
            if (!function.empty() && function != "??")
                f.symbol = function;
            const size_t blank = location.find(" (");
            if (blank != std::string::npos)
                location.resize(blank); // "(discriminator N)"
            const size_t colon = location.rfind(':');
            if (colon == std::string::npos)
                continue;
            const std::string file = location.substr(0, colon);
            const int line = std::atoi(location.c_str() + colon + 1);
            if (file != "??" && line > 0) {
                f.file = file;
                f.line = line;
            }
        }
    }
    return frames;
}

std::string formatStackTrace(const std::vector<StackFrame> &frames)
{
    std::string out = "Stack Trace:\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const StackFrame &f = frames[i];
        out += "[" + std::to_string(i) + "] ";
        // A frame with no name prints "Unknown"; a name without both file and line prints "(line
        // info unknown)".
        if (f.symbol.empty())
            out += "Unknown\n";
        else if (!f.file.empty() && f.line > 0)
            out += f.symbol + " at " + f.file + ":" + std::to_string(f.line) + "\n";
        else
            out += f.symbol + " (line info unknown)\n";
    }
    // The trace always ends with "\r\n", even when there are no frames.
    out += "\r\n";
    return out;
}

} // namespace platform
