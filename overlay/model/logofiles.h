#pragma once

#include <QString>

// The overlay logo files: what an upload may be, and a copy that never leaves a half-written file in place
// of a good one.
class LogoFiles
{
public:
    // The upload hint's limit.
    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;
    // Larger pictures take too long to decode for a logo a few hundred pixels high.
    static constexpr int kMaxSide = 4096;

    enum Check {
        Accepted,
        Missing,    // no readable file
        TooLarge,   // more than kMaxBytes
        NotAnImage, // neither PNG nor JPEG by its first bytes, or a header that does not decode
        TooManyPixels, // more than kMaxSide pixels on a side
    };

    // Looks at the file's size, first bytes and image header only; nothing is decoded whole.
    static Check checkUpload(const QString &path);
    static const char *checkName(Check check);

    // Copies `source` over `target` through a temporary file beside the target, which replaces the target
    // only once the whole copy is written. On failure the target is untouched; *error says why.
    static bool replaceWithCopy(const QString &source, const QString &target, QString *error = nullptr);
};
