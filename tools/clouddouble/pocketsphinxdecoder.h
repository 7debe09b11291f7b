#pragma once

#include <QString>

#include <memory>

namespace cd {

// English recognition with PocketSphinx, where it is installed (CLOUDDOUBLE_HAVE_POCKETSPHINX).
// One utterance at a time: begin(), process() the PCM, partial() while it grows, end() for the final text.
class PocketSphinxDecoder
{
public:
    PocketSphinxDecoder();
    ~PocketSphinxDecoder();
    static bool available();
    // Built in, and its English model's files are where the build found them.
    static bool modelInstalled();
    bool ok() const;
    void begin();
    void process(const short *samples, int count);
    QString partial();
    QString end();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace cd
