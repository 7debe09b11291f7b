#pragma once

#include <list>
#include <string>

namespace am {

// One audio endpoint, every text UTF-8.
struct DEVICE_AUDIOS
{
    std::string id;          // the server's name of the endpoint; "Default" for the synthetic entry
    std::string name;        // what the user sees
    std::string model;       // the device's product description, empty when unknown
    std::string description; // the adapter (card) behind it, empty when unknown
    bool is_default = false;
};

// The endpoint directory. Capture endpoints are the sound server's sources that are not monitors;
// render endpoints are its sinks. The lists and defaults come from the process's one connection to the
// server, which keeps them current from the server's change announcements (pulse::DeviceDirectory): a call
// costs no round trip to the server, and a change shows within milliseconds of the server making it.
class device_audios
{
public:
    // Waits until the lists hold every change the server made before the call (one round trip), for a
    // caller that acts on a change it has just made or been told of: 0, or 8 when the server cannot be
    // reached.
    static int sync();

    static int get_default(bool is_input, std::string &id, std::string &name);
    static int get_default_capture(std::string &id, std::string &name);
    static int get_default_render(std::string &id, std::string &name);

    // Empties devices, then lists the synthetic "Default" entry and every endpoint of the direction.
    static int get_devices(bool is_input, std::list<DEVICE_AUDIOS> &devices);
    static int get_capture_devices(std::list<DEVICE_AUDIOS> &devices);
    static int get_render_devices(std::list<DEVICE_AUDIOS> &devices);

    // Whether the default microphone (the default capture endpoint) can be opened and started, through Qt
    // Multimedia; false without a microphone. A granted answer holds, without opening the microphone
    // again, until the default microphone or the server changes.
    static bool get_microphone_permissions();
};

// Text conversions of the layer (UTF-16 wide strings as on the endpoint APIs of other systems).
std::string utf8_from_wide(const std::wstring &wide);
std::string utf8_from_ansi(const std::string &ansi);
std::wstring wide_from_utf8(const std::string &utf8);

} // namespace am
