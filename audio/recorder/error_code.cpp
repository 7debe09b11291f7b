/*
 * Maps the layer's integer error codes to short English texts for logs. The texts sit in one array
 * indexed by code, and a compile-time check ties its length to AE_MAX + 1. error_text()
 * range-checks the code and returns "unknown" for anything outside 0..AE_MAX.
 */
#include "error_code.h"

namespace am {

namespace {

// Position is the code: entry n must describe code n, so a new code goes in at its own index and
// every later entry keeps its place, and the trailing numbers mark each index. For example,
// error_text(9) gives "com get endpoint failed", which device_audios logs when no default endpoint
// is found.
const char *const kTexts[] = {
    "no error",                         // 0
    "error",                            // 1
    "not support for now",              // 2
    "invalid context",                  // 3
    "need init first",                  // 4
    "operation timeout",                // 5
    "allocate memory failed",           // 6
    "com init failed",                  // 7
    "com create instance failed",       // 8
    "com get endpoint failed",          // 9
    "com active device failed",         // 10
    "com get wave formatex failed",     // 11
    "com audio client init failed",     // 12
    "com audio get capture failed",     // 13
    "com audio create event failed",    // 14
    "com set ready event failed",       // 15
    "com start to record failed",       // 16
    "com enum audio endpoints failed",  // 17
    "com get endpoints count failed",   // 18
    "com get endpoint id failed",       // 19
    "com open endpoint property failed", // 20
    "com get property value failed",    // 21
    "com get buffer failed",            // 22
    "com release buffer failed",        // 23
    "com get packet size failed",       // 24
    "com get padding size unexpected",  // 25
    "audio device removed",             // 26: the endpoint went away while capturing
    "ffmpeg open input failed",         // 27
    "ffmpeg find stream info failed",   // 28
    "ffmpeg find decoder failed",       // 29
    "ffmpeg open codec failed",         // 30
    "ffmpeg read frame failed",         // 31
    "ffmpeg read packet failed",        // 32
    "ffmpeg decode frame failed",       // 33
    "ffmpeg create swscale failed",     // 34
    "ffmpeg find encoder failed",       // 35
    "ffmpeg alloc context failed",      // 36
    "ffmpeg encode frame failed",       // 37
    "ffmpeg alloc frame failed",        // 38
    "ffmpeg open io ctx failed",        // 39
    "ffmpeg new stream failed",         // 40
    "ffmpeg copy parameters failed",    // 41
    "resampler init failed",            // 42
    "ffmpeg new out stream failed",     // 43
    "ffmpeg find input format failed",  // 44
    "ffmpeg write file header failed",  // 45
    "ffmpeg write file trailer failed", // 46
    "ffmpeg write frame failed",        // 47
    "avfilter alloc avfilter failed",   // 48
    "avfilter create graph failed",     // 49
    "avfilter parse ptr failed",        // 50
    "avfilter config graph failed",     // 51
    "avfilter invalid ctx index",       // 52
    "avfilter add frame failed",        // 53
    "gdi get dc failed",                // 54
    "gdi create dc failed",             // 55
    "gdi create bmp failed",            // 56
    "gdi bitblt failed",                // 57
    "gid geet dibbits failed",          // 58
    "d3d11 library load failed",        // 59
    "d3d11 proc get failed",            // 60
    "d3d11 create device failed",       // 61
    "d3d11 query interface failed",     // 62
    "d3d11 create vertex shader failed", // 63
    "d3d11 create input layout failed", // 64
    "d3d11 create pixel shader failed", // 65
    "d3d11 create sampler state failed", // 66
    "dxgi get proc address failed",     // 67
    "dxgi get adapter failed",          // 68
    "dxgi get factory failed",          // 69
    "dxgi specified adapter not found", // 70
    "duplication attatch desktop failed", // 71
    "duplication query interface failed", // 72
    "duplication get parent failed",    // 73
    "duplication enum ouput failed",    // 74
    "duplication duplicate unavailable", // 75
    "duplication duplicate failed",     // 76
    "duplication release frame failed", // 77
    "duplication acquire frame failed", // 78
    "duplication qi frame failed",      // 79
    "duplication create texture failed", // 80
    "duplication dxgi qi failed",       // 81
    "duplication map rects failed",     // 82
    "duplication get cursor shape failed", // 83
    "remux is already running",         // 84
    "remux input file do not exist",    // 85
    "remux input or output file invalid", // 86
};

// Adding a code to the enum without a text here, or a text without a code, stops the build instead
// of shifting every later lookup.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == AE_MAX + 1, "one text per code");

} // namespace

const char *error_text(int code)
{
    // Negative codes and codes past AE_MAX read as "unknown" rather than indexing outside the
    // array.
    if (code < 0 || code > AE_MAX)
        return "unknown";
    // The returned text is a string literal with static storage, so callers may keep the pointer.
    return kTexts[code];
}

} // namespace am
