#pragma once

// Order statistics that the benchmarks report as counters.

#include "../tests/common/logcatcher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace benchutil {

// The p-quantile (0 to 1) of the samples by nearest rank; 0 without samples.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

// Sorts the samples and reports the counters "<prefix>median_<unit>" (the sample at half the count) and
// "<prefix>p99_<unit>" (the sample at 99 % of the count); nothing without samples.
inline void reportMedianP99(benchmark::State &state, std::vector<double> &samples, const std::string &unit,
                            const std::string &prefix = std::string())
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters[prefix + "median_" + unit] = samples[samples.size() / 2];
    state.counters[prefix + "p99_" + unit] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

// The CPU time the calling thread has used, in milliseconds: unlike the wall time, it leaves out what the
// machine's other work adds.
inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// kB from a /proc/self/status line such as "VmRSS:   1234 kB"; -1 when the line is missing.
inline long statusKb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, k.size(), k) == 0)
            return std::stol(line.substr(k.size()));
    return -1;
}

} // namespace benchutil
