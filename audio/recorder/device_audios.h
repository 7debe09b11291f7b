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
// render endpoints are its sinks. Every call opens its own connection and keeps nothing.
class device_audios
{
public:
    static int get_default(bool is_input, std::string &id, std::string &name);
    static int get_default_capture(std::string &id, std::string &name);
    static int get_default_render(std::string &id, std::string &name);

    // Empties devices, then lists the synthetic "Default" entry and every endpoint of the direction.
    static int get_devices(bool is_input, std::list<DEVICE_AUDIOS> &devices);
    static int get_capture_devices(std::list<DEVICE_AUDIOS> &devices);
    static int get_render_devices(std::list<DEVICE_AUDIOS> &devices);

    // Whether the default microphone can be opened and started (through Qt Multimedia).
    static bool get_microphone_permissions();
};

// Text conversions of the layer (UTF-16 wide strings as on the endpoint APIs of other systems).
std::string utf8_from_wide(const std::wstring &wide);
std::string utf8_from_ansi(const std::string &ansi);
std::wstring wide_from_utf8(const std::string &utf8);

} // namespace am
