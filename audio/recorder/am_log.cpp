/*
 * Formats log lines for the capture layer. am_log_write stamps each message with local time and
 * milliseconds, the level name, a shortened function name and the line. It prints the message in
 * full to standard output, then passes a copy of at most 4095 bytes to Qt's message logger at a
 * matching severity. am_log_short_name shortens a __PRETTY_FUNCTION__ string into a caller's
 * buffer.
 */
#include "am_log.h"

#include <QDebug>
#include <QMessageLogger>
#include <QString>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace am {

namespace {

const char *const kLevelNames[] = {"DEBUG", "INFO", "WARN", "ERROR", "FATAL"};

} // namespace

const char *am_log_short_name(const char *pretty, char *buf, int size)
{
    if (!pretty || size <= 0)
        return "";
    // The name ends at the parameter list; it begins after the last space before that (the return type).
    const char *paren = std::strchr(pretty, '(');
    const char *end = paren ? paren : pretty + std::strlen(pretty);
    const char *begin = pretty;
    // Counting '>' and '<' while scanning backwards skips spaces inside template arguments, so in
    // "std::vector<int> am::f(int)" the scan stops at the space after '>' and yields "am::f".
    int depth = 0;
    for (const char *p = end; p > pretty; --p) {
        char c = p[-1];
        if (c == '>')
            ++depth;
        else if (c == '<')
            --depth;
        else if (c == ' ' && depth == 0) {
            begin = p;
            break;
        }
    }
    // A pointer or reference return type written as "char *am::f()" leaves "*am::f" after the
    // space, so these marks are dropped.
    while (*begin == '*' || *begin == '&')
        ++begin;
    int n = int(end - begin);
    // Longer names are cut to size - 1 bytes so the terminator always fits.
    if (n >= size)
        n = size - 1;
    std::memcpy(buf, begin, size_t(n));
    buf[n] = 0;
    return buf;
}

void am_log_write(int level, const char *file, int line, const char *prettyFunction, const char *format, ...)
{
    // This also keeps the kLevelNames lookup in bounds.
    if (level < LOG_DEBUG || level > LOG_FATAL)
        level = LOG_INFO;

    auto now = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tmv{};
    localtime_r(&secs, &tmv);
    char timeText[32];
    std::strftime(timeText, sizeof(timeText), "%Y-%m-%d %H:%M:%S", &tmv);
    char name[256];
    am_log_short_name(prettyFunction, name, sizeof(name));

    // The whole message for standard output.
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf consumes its list, so the sizing pass runs on a copy and the real write
    // uses the untouched args; a negative count from a bad format leaves the message empty.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string whole(needed > 0 ? size_t(needed) : 0, '\0');
    if (needed > 0)
        std::vsnprintf(&whole[0], whole.size() + 1, format, args);
    va_end(args);
    std::printf("%s-%.3d [%s] [%s(%d)] %s\n", timeText, ms, kLevelNames[level], name, line, whole.c_str());

    // The application's log takes at most 4095 bytes of it.
    char cut[4096];
    std::snprintf(cut, sizeof(cut), "%s", whole.c_str());
    const QString text = QString::fromLocal8Bit(cut);
    QMessageLogger logger(file, line, prettyFunction);
    switch (level) {
    case LOG_DEBUG:
        logger.debug() << text;
        break;
    case LOG_WARN:
        logger.warning() << text;
        break;
    case LOG_ERROR:
        logger.critical() << text;
        break;
    case LOG_INFO:
    case LOG_FATAL: // a failed loop, not a reason to end the process
    default:
        logger.info() << text;
        break;
    }
}

} // namespace am
