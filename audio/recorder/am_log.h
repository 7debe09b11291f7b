#pragma once

namespace am {

enum LOG_LEVEL { LOG_DEBUG = 0, LOG_INFO, LOG_WARN, LOG_ERROR, LOG_FATAL };

// One line of the capture layer: printed whole to standard output with time, level, the short
// function name and line, and handed (cut to 4095 bytes) to Qt's message logger.
void am_log_write(int level, const char *file, int line, const char *prettyFunction, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 5, 6)))
#endif
    ;

// "int am::x::f(int)" -> "am::x::f"
const char *am_log_short_name(const char *prettyFunction, char *buf, int size);

} // namespace am

#define am_log(level, format, ...) \
    ::am::am_log_write(level, __FILE__, __LINE__, __PRETTY_FUNCTION__, format, ##__VA_ARGS__)

#define AM_LOG_DEBUG(format, ...) am_log(::am::LOG_DEBUG, format, ##__VA_ARGS__)
#define AM_LOG_INFO(format, ...) am_log(::am::LOG_INFO, format, ##__VA_ARGS__)
#define AM_LOG_WARN(format, ...) am_log(::am::LOG_WARN, format, ##__VA_ARGS__)
#define AM_LOG_ERROR(format, ...) am_log(::am::LOG_ERROR, format, ##__VA_ARGS__)
#define AM_LOG_FATAL(format, ...) am_log(::am::LOG_FATAL, format, ##__VA_ARGS__)
