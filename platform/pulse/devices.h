#pragma once

#include "mainloop.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pulse {

// A source (capture) or sink (render) as the server describes it.
struct DeviceInfo
{
    uint32_t index = PA_INVALID_INDEX;
    std::string name;        // the server's stable name, used as the endpoint id
    std::string description; // what the user sees ("Speakers")
    std::string model;       // product or profile text, empty when the server has none
    std::string adapter;     // the card behind it, empty when the server has none
    bool isMonitor = false;  // sources only: the monitor of a sink
    std::string monitorSource; // sinks only: the name of the sink's monitor source
    pa_sample_spec spec{};
    pa_channel_map map{};
    double volume = 0.0; // loudest channel, 1.0 = 100 %
    bool mute = false;
};

struct ServerDefaults
{
    std::string sink;
    std::string source;
};

// A device as the server's source or sink reply describes it.
DeviceInfo deviceInfo(const pa_source_info &info);
DeviceInfo deviceInfo(const pa_sink_info &info);

// The default capture endpoint among sources (see Devices::defaultCapture); null when there is none.
const DeviceInfo *defaultCaptureIn(const std::vector<DeviceInfo> &sources, const std::string &serverDefault);
// The device of that name, null when there is none.
const DeviceInfo *findIn(const std::vector<DeviceInfo> &devices, const std::string &name);

// Synchronous queries over a connected Mainloop. The caller must NOT hold its lock.
class Devices
{
public:
    static bool defaults(Mainloop &m, ServerDefaults &out);
    // input: sources (monitors included, see DeviceInfo::isMonitor); output: sinks.
    static bool list(Mainloop &m, bool input, std::vector<DeviceInfo> &out);
    static bool find(Mainloop &m, bool input, const std::string &name, DeviceInfo &out);
    static bool setVolume(Mainloop &m, bool input, const std::string &name, double volume);
    static bool setMute(Mainloop &m, bool input, const std::string &name, bool mute);

    // The default capture endpoint: a source that is not a monitor. The server's default source when it is
    // one; when the server's default is a sink's monitor (a machine without a microphone), the first
    // source that is not a monitor; false when there is none.
    static bool defaultCapture(Mainloop &m, const std::string &serverDefault, DeviceInfo &out);

    // Same, for callers that already hold the lock.
    static bool defaultsLocked(Mainloop &m, ServerDefaults &out);
    static bool findLocked(Mainloop &m, bool input, const std::string &name, DeviceInfo &out);
    static bool listLocked(Mainloop &m, bool input, std::vector<DeviceInfo> &out);
    static bool defaultCaptureLocked(Mainloop &m, const std::string &serverDefault, DeviceInfo &out);
};

} // namespace pulse
