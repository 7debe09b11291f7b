/*
 * Writes a plain-text crash report using only fixed buffers, hand-written formatting and direct
 * system calls, so it can run inside a signal handler. prepareCrashDump must run first, outside
 * any handler: it stores the local time offset and the executable path in file-scope statics that
 * localNow and writeCrashDump read later. Out gathers bytes in a 4 KB buffer inside the object and
 * writes them to the descriptor; the decimal and hex formatting, the calendar arithmetic and the
 * register dump all pass through it. makePath creates a folder chain and crashTimestamp gives a
 * compact local time stamp.
 */
#include "crashdump.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {

namespace {

// Zero until prepareCrashDump runs, so until then times come out in UTC. The offset is fixed at
// that moment and does not follow later clock-change rules.
long s_utcOffsetSeconds = 0;
// Empty until prepareCrashDump runs; the dump then shows an empty executable line.
char s_exePath[PATH_MAX] = {0};

// A small buffer writer that never allocates.
class Out
{
public:
    explicit Out(int fd)
        : m_fd(fd)
    {
    }
    // Bytes still buffered when the object goes away are written out here.
    ~Out() { flush(); }

    void str(const char *s) { bytes(s, std::strlen(s)); }
    void bytes(const char *s, size_t n)
    {
        while (n > 0) {
            // Flush always empties the buffer, even when a write fails, so this loop always makes
            // progress; bytes that could not be written are dropped and the error is kept.
            if (m_len == sizeof(m_buf))
                flush();
            size_t chunk = sizeof(m_buf) - m_len;
            if (chunk > n)
                chunk = n;
            std::memcpy(m_buf + m_len, s, chunk);
            m_len += chunk;
            s += chunk;
            n -= chunk;
        }
    }
    void dec(long long v)
    {
        char tmp[24];
        int i = 0;
        const bool neg = v < 0;
        // Negating in unsigned arithmetic also handles the most negative value. For example, -42
        // gives u = 42, tmp becomes "24-" and is written backwards as "-42".
        unsigned long long u = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        do {
            tmp[i++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u > 0);
        if (neg)
            tmp[i++] = '-';
        while (i > 0)
            bytes(&tmp[--i], 1);
    }
    void hex(unsigned long long v)
    {
        static const char digits[] = "0123456789abcdef";
        // Always 18 bytes with no terminator: "0x" and 16 zero-padded digits, most significant
        // first, so 255 prints as 0x00000000000000ff.
        char tmp[18] = {'0', 'x'};
        for (int i = 0; i < 16; ++i)
            tmp[2 + i] = digits[(v >> (60 - 4 * i)) & 0xf];
        bytes(tmp, 18);
    }
    void flush()
    {
        size_t off = 0;
        // Partial writes continue from where they stopped and EINTR retries. Any other error stops
        // the loop, keeps errno and discards the rest of the buffer.
        while (off < m_len) {
            const ssize_t w = ::write(m_fd, m_buf + off, m_len - off);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                m_error = errno;
                break;
            }
            off += static_cast<size_t>(w);
        }
        m_len = 0;
    }
    int error() const { return m_error; }

private:
    int m_fd;
    char m_buf[4096];
    size_t m_len = 0;
    int m_error = 0;
};

void pad(char *out, long long v, int width)
{
    // Writes exactly width digits, zero-padded and with no terminator: pad(out, 7, 2) gives "07",
    // and only the lowest width digits of a longer value are kept.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

// Civil date from days since 1970-01-01 (proleptic Gregorian); pure arithmetic, so signal-safe.
void civilFromDays(long long z, long long &y, unsigned &m, unsigned &d)
{
    // The day count is shifted so that day 0 is 1 March of year 0. That puts the leap day at the
    // end of each counted year, and 400-year eras of 146097 days repeat exactly. The era is
    // rounded down for negative counts; doe runs 0..146096, yoe 0..399 and doy 0..365, and mp
    // counts months from March. Example: z = 0 gives era 4, doe 135080, yoe 369, doy 306 and mp
    // 10, so d = 1, m = 1, and y goes from 1969 to 1970.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
}

struct LocalTime
{
    long long year;
    unsigned month, day, hour, minute, second, millisecond;
};

LocalTime localNow()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // Uses the cached offset rather than asking the time zone, which cannot be done safely here.
    const long long secs = static_cast<long long>(ts.tv_sec) + s_utcOffsetSeconds;
    long long days = secs / 86400;
    long long rem = secs % 86400;
    // Division truncates towards zero, so negative times are corrected by hand: secs = -1 gives
    // days -1 and rem 86399, which is 23:59:59 of the day before the epoch.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    LocalTime t{};
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<unsigned>(rem / 3600);
    t.minute = static_cast<unsigned>(rem % 3600 / 60);
    t.second = static_cast<unsigned>(rem % 60);
    t.millisecond = static_cast<unsigned>(ts.tv_nsec / 1000000);
    return t;
}

void writeRegisters(Out &out, const void *uc)
{
    // Without a context, not even the "registers:" heading is written; on other architectures
    // nothing is written either.
    if (!uc)
        return;
    const ucontext_t *ctx = static_cast<const ucontext_t *>(uc);
#if defined(__x86_64__)
    static const struct
    {
        const char *name;
        int index;
    } regs[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX},
                {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},
                {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13},
                {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}};
    out.str("registers:\n");
    for (const auto &r : regs) {
        out.str(r.name);
        out.str(" ");
        out.hex(static_cast<unsigned long long>(ctx->uc_mcontext.gregs[r.index]));
        out.str("\n");
    }
#elif defined(__aarch64__)
    out.str("registers:\n");
    // Prints x0 to x30, then sp and pc on their own lines.
    for (int i = 0; i < 31; ++i) {
        out.str("x");
        out.dec(i);
        out.str(" ");
        out.hex(ctx->uc_mcontext.regs[i]);
        out.str("\n");
    }
    out.str("sp ");
    out.hex(ctx->uc_mcontext.sp);
    out.str("\npc ");
    out.hex(ctx->uc_mcontext.pc);
    out.str("\n");
#else
    (void)ctx;
#endif
}

} // namespace

void prepareCrashDump()
{
    const time_t now = time(nullptr);
    struct tm local;
    // localtime_r may read time zone data and take locks, which is why the offset is taken here
    // rather than inside a handler; if it fails, the offset stays as it was.
    if (localtime_r(&now, &local))
        s_utcOffsetSeconds = local.tm_gmtoff;
    // readlink adds no terminator, so one byte is kept free for it; a failure (-1) leaves an empty
    // string.
    const ssize_t n = readlink("/proc/self/exe", s_exePath, sizeof(s_exePath) - 1);
    s_exePath[n > 0 ? n : 0] = '\0';
}

void crashTimestamp(char out[18])
{
    const LocalTime t = localNow();
    // Digits only: 4 for the year, 2 each for month, day, hour, minute and second, and 3 for
    // milliseconds, 17 in all.
    pad(out, t.year, 4);
    pad(out + 4, t.month, 2);
    pad(out + 6, t.day, 2);
    pad(out + 8, t.hour, 2);
    pad(out + 10, t.minute, 2);
    pad(out + 12, t.second, 2);
    pad(out + 14, t.millisecond, 3);
    out[17] = '\0';
}

int makePath(const char *path)
{
    char buf[PATH_MAX];
    const size_t len = std::strlen(path);
    // An empty path is rejected with ENAMETOOLONG as well.
    if (len == 0 || len >= sizeof(buf))
        return ENAMETOOLONG;
    std::memcpy(buf, path, len + 1);
    // The path is cut at each slash in a local copy, and each prefix is created in turn. Starting
    // at 1 avoids calling mkdir with an empty string for an absolute path, and going up to len
    // makes the final component when the terminator is reached.
    for (size_t i = 1; i <= len; ++i) {
        if (buf[i] == '/' || buf[i] == '\0') {
            const char saved = buf[i];
            buf[i] = '\0';
            // EEXIST is accepted for every prefix, so prefixes that already exist, and a trailing
            // slash, are fine.
            if (mkdir(buf, 0700) != 0 && errno != EEXIST)
                return errno;
            buf[i] = saved;
        }
    }
    struct stat st;
    if (stat(path, &st) != 0)
        return errno;
    // The final stat catches a last component that exists but is not a folder.
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int writeCrashDump(const char *path, const CrashContext &context, bool *openFailed)
{
    if (openFailed)
        *openFailed = false;
    // An existing file is truncated and rewritten; a new file is readable only by its owner.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (openFailed)
            *openFailed = true;
        return errno;
    }
    int error = 0;
    {
        // Scoped so that the writer, and its final flush, are finished before the descriptor is
        // closed.
        Out out(fd);
        out.str("VARNOLT-CRASH-DUMP 1\nsignal: ");
        out.dec(context.signal);
        out.str(" ");
        out.str(signalName(context.signal));
        out.str("\ncode: ");
        // Without siginfo, both the code and the address are written as 0.
        out.dec(context.info ? context.info->si_code : 0);
        out.str("\naddress: ");
        out.hex(context.info ? reinterpret_cast<unsigned long long>(context.info->si_addr) : 0ULL);
        out.str("\npid: ");
        out.dec(getpid());
        out.str("\ntid: ");
        out.dec(static_cast<long long>(syscall(SYS_gettid)));

        const LocalTime t = localNow();
        // Exactly 23 characters, "yyyy-MM-dd HH:mm:ss.zzz", written by length, with no terminator.
        char when[24];
        pad(when, t.year, 4);
        when[4] = '-';
        pad(when + 5, t.month, 2);
        when[7] = '-';
        pad(when + 8, t.day, 2);
        when[10] = ' ';
        pad(when + 11, t.hour, 2);
        when[13] = ':';
        pad(when + 14, t.minute, 2);
        when[16] = ':';
        pad(when + 17, t.second, 2);
        when[19] = '.';
        pad(when + 20, t.millisecond, 3);
        out.str("\ntime: ");
        out.bytes(when, 23);
        out.str("\nexecutable: ");
        out.str(s_exePath);
        out.str("\n");

        writeRegisters(out, context.ucontext);

        void *frames[64];
        // Captured here, so the innermost frames belong to this function and its callers; at most
        // 64 are kept.
        const int count = backtrace(frames, 64);
        out.str("frames: ");
        out.dec(count);
        out.str("\n");
        for (int i = 0; i < count; ++i) {
            out.hex(reinterpret_cast<unsigned long long>(frames[i]));
            out.str("\n");
        }

        out.str("maps:\n");
        // The maps are copied in 4 KB chunks. If opening fails, or a read returns 0 or less, the
        // section just ends; no error is reported and "end" is still written.
        const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (maps >= 0) {
            char buf[4096];
            ssize_t n;
            while ((n = ::read(maps, buf, sizeof(buf))) > 0)
                out.bytes(buf, static_cast<size_t>(n));
            ::close(maps);
        }
        out.str("end\n");
        out.flush();
        error = out.error();
    }
    // A close failure is reported only when no write failed before it.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace platform
