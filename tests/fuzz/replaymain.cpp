// The main of a fuzz target's replay program: the target's LLVMFuzzerTestOneInput without libFuzzer, built by
// every compiler in every build, so that a target that no longer builds or that crashes on a known input
// breaks the test suite instead of waiting for somebody's next fuzzing session.
//   <target>_replay DIR|FILE...
// Each file of each folder (not its sub-folders) goes in whole and cut in half, then a few inputs of our own
// that every parser must survive: empty, every single byte, garbage and truncated or deeply nested JSON,
// each behind every small first byte (many targets pick their parser with it). A missing or empty folder
// fails the run: a replay of nothing would pass for ever.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The input being run, named on standard error when it brings the process down.
char g_current[512] = "";

void onFatalSignal(int sig)
{
    static const char prefix[] = "replay: crashed on ";
    [[maybe_unused]] ssize_t w = write(STDERR_FILENO, prefix, sizeof(prefix) - 1);
    w = write(STDERR_FILENO, g_current, strnlen(g_current, sizeof(g_current)));
    w = write(STDERR_FILENO, "\n", 1);
    raise(sig); // the handler was reset: the default action, a core and the signal's exit status
}

void catchFatalSignals()
{
    struct sigaction sa = {};
    sa.sa_handler = onFatalSignal;
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP})
        sigaction(sig, &sa, nullptr);
}

// Runs one input the way libFuzzer hands it over: a buffer of exactly its size.
bool runOne(const std::string &name, const Bytes &input)
{
    std::snprintf(g_current, sizeof(g_current), "%s (%zu bytes)", name.c_str(), input.size());
    std::unique_ptr<uint8_t[]> copy(new uint8_t[std::max<size_t>(input.size(), 1)]);
    std::copy(input.begin(), input.end(), copy.get());
    const int rc = LLVMFuzzerTestOneInput(copy.get(), input.size());
    if (rc != 0 && rc != -1) {
        std::fprintf(stderr, "replay: %s returned %d (a fuzz target returns 0, or -1 to reject)\n", g_current, rc);
        return false;
    }
    return true;
}

// The inputs of our own.
std::vector<std::pair<std::string, Bytes>> builtInInputs()
{
    std::vector<std::pair<std::string, Bytes>> inputs;
    inputs.push_back({"empty", {}});
    for (int b = 0; b < 256; ++b)
        inputs.push_back({"byte " + std::to_string(b), {uint8_t(b)}});

    Bytes garbage(600);
    uint32_t x = 0x9e3779b9u; // xorshift: the same garbage every run
    for (uint8_t &b : garbage) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x);
    }
    const std::string truncated = R"({"code":200,"msg":"ok","data":{"list":[{"id":"1","name":"\u4e2d)";
    const std::string nested = std::string(3000, '[') + std::string(3000, '{');
    const std::string badUtf8 = "\xff\xfe\xc3(\xe2\x82\xf0\x9f\x98 {\"a\":\"\xed\xa0\x80\"}";
    const std::vector<std::pair<std::string, Bytes>> bodies{
        {"garbage", garbage},
        {"truncated JSON", Bytes(truncated.begin(), truncated.end())},
        {"nested JSON", Bytes(nested.begin(), nested.end())},
        {"invalid UTF-8", Bytes(badUtf8.begin(), badUtf8.end())},
    };
    for (const auto &[what, body] : bodies) {
        inputs.push_back({what, body});
        for (int first = 0; first < 32; ++first) {
            Bytes in{uint8_t(first)};
            in.insert(in.end(), body.begin(), body.end());
            inputs.push_back({what + " behind byte " + std::to_string(first), in});
            in[0] = uint8_t('0' + first); // printable pickers, as some seeds use
            inputs.push_back({what + " behind '" + char('0' + first) + "'", in});
        }
    }
    return inputs;
}

bool readFile(const fs::path &path, Bytes &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR|FILE...\n", argv[0]);
        return 2;
    }
    catchFatalSignals();
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    size_t files = 0;
    size_t runs = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code ec;
        std::vector<fs::path> paths;
        if (fs::is_directory(arg, ec)) {
            for (const fs::directory_entry &e : fs::directory_iterator(arg, ec))
                if (e.is_regular_file())
                    paths.push_back(e.path());
            if (paths.empty()) {
                std::fprintf(stderr, "replay: the seed corpus %s holds no file\n", argv[i]);
                return 1;
            }
            std::sort(paths.begin(), paths.end());
        } else if (fs::is_regular_file(arg, ec)) {
            paths.push_back(arg);
        } else {
            std::fprintf(stderr, "replay: no seed corpus at %s\n", argv[i]);
            return 1;
        }
        for (const fs::path &path : paths) {
            Bytes input;
            if (!readFile(path, input)) {
                std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
                return 1;
            }
            ++files;
            if (!runOne(path.string(), input))
                return 1;
            ++runs;
            if (input.size() > 1) {
                if (!runOne(path.string() + ", first half", Bytes(input.begin(), input.begin() + input.size() / 2)))
                    return 1;
                ++runs;
            }
        }
    }
    size_t own = 0;
    for (const auto &[name, input] : builtInInputs()) {
        if (!runOne(name, input))
            return 1;
        ++own;
    }
    std::printf("replay: %zu inputs from %zu seed files and %zu of our own, none crashed\n", runs, files, own);
    return 0;
}
