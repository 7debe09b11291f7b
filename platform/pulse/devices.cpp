/*
 * Turns libpulse source and sink replies into DeviceInfo records and runs blocking queries over a
 * Mainloop: server defaults, device lists, lookup by name, and volume and mute changes. Each query
 * hands libpulse a callback and a state struct on the caller's stack, then waitOperation blocks
 * under the loop's lock until the operation ends, so the struct outlives every callback that
 * writes into it. Each Locked variant expects the lock held; each plain one takes it with Locker
 * and delegates. defaultCaptureIn and defaultCaptureLocked apply one rule: the server's default
 * source unless it is a monitor, else the first source that is not.
 */
#include "devices.h"

namespace pulse {

namespace {

std::string prop(pa_proplist *pl, const char *key)
{
    // A missing proplist or key gives an empty string, so callers cannot tell an absent key from
    // an empty value.
    const char *v = pl ? pa_proplist_gets(pl, key) : nullptr;
    return v ? std::string(v) : std::string();
}

std::string firstProp(pa_proplist *pl, std::initializer_list<const char *> keys)
{
    // Keys are tried in the order given; the first non-empty value wins.
    for (const char *k : keys) {
        std::string v = prop(pl, k);
        if (!v.empty())
            return v;
    }
    return {};
}

double toScalar(const pa_cvolume &v)
{
    // An invalid volume, such as one with zero channels, reads as 0.0.
    if (!pa_cvolume_valid(&v))
        return 0.0;
    // Only the loudest channel counts. With PA_VOLUME_NORM at 65536, channels at 32768 and 16384
    // give 0.5.
    return double(pa_cvolume_max(&v)) / double(PA_VOLUME_NORM);
}

struct ListState
{
    Mainloop *loop;
    std::vector<DeviceInfo> *out;
};

void fillOwn(DeviceInfo &d, const pa_source_info &i)
{
    // PA_INVALID_INDEX in monitor_of_sink means the source monitors no sink.
    d.isMonitor = i.monitor_of_sink != PA_INVALID_INDEX;
}

void fillOwn(DeviceInfo &d, const pa_sink_info &i)
{
    d.monitorSource = i.monitor_source_name ? i.monitor_source_name : "";
}

template <class Info>
DeviceInfo fromInfo(const Info &i)
{
    DeviceInfo d;
    d.index = i.index;
    d.name = i.name ? i.name : "";
    d.description = i.description ? i.description : "";
    d.model = firstProp(i.proplist, {PA_PROP_DEVICE_PRODUCT_NAME, PA_PROP_DEVICE_PROFILE_DESCRIPTION});
    d.adapter = firstProp(i.proplist, {"alsa.card_name", PA_PROP_DEVICE_VENDOR_NAME});
    d.spec = i.sample_spec;
    d.map = i.channel_map;
    d.volume = toScalar(i.volume);
    d.mute = i.mute != 0;
    // Overload resolution on Info picks the source-only or sink-only fields.
    fillOwn(d, i);
    return d;
}

// The reply of a source or sink query: pa_source_info and pa_sink_info share these fields by name only.
template <class Info>
void onDevice(pa_context *, const Info *i, int eol, void *userdata)
{
    auto *st = static_cast<ListState *>(userdata);
    // A non-zero eol marks the end of the list, or a failure when negative; no info comes with it.
    if (eol || !i)
        return;
    st->out->push_back(fromInfo(*i));
}

struct SuccessState
{
    bool ok = false;
};

// Records only the server's verdict; waitOperation reports separately whether the operation
// finished.
void onSuccess(pa_context *, int success, void *userdata)
{
    static_cast<SuccessState *>(userdata)->ok = success != 0;
}

} // namespace

DeviceInfo deviceInfo(const pa_source_info &info)
{
    return fromInfo(info);
}

DeviceInfo deviceInfo(const pa_sink_info &info)
{
    return fromInfo(info);
}

const DeviceInfo *findIn(const std::vector<DeviceInfo> &devices, const std::string &name)
{
    // An empty name never matches, even a device whose name is empty.
    if (name.empty())
        return nullptr;
    for (const auto &d : devices)
        if (d.name == name)
            return &d;
    return nullptr;
}

const DeviceInfo *defaultCaptureIn(const std::vector<DeviceInfo> &sources, const std::string &serverDefault)
{
    const DeviceInfo *d = findIn(sources, serverDefault);
    // A server default that names a monitor, or no source at all, falls through to the scan.
    if (d && !d->isMonitor)
        return d;
    for (const auto &s : sources)
        if (!s.isMonitor && !s.name.empty())
            return &s;
    return nullptr;
}

bool Devices::defaultsLocked(Mainloop &m, ServerDefaults &out)
{
    if (!m.isConnected())
        return false;
    // got tells a real answer from an operation that ended with a null info.
    struct S { ServerDefaults *out; bool got = false; } s{&out};
    bool ok = m.waitOperation(pa_context_get_server_info(m.context(),
        [](pa_context *, const pa_server_info *i, void *userdata) {
            auto *s = static_cast<S *>(userdata);
            if (!i)
                return;
            s->out->sink = i->default_sink_name ? i->default_sink_name : "";
            s->out->source = i->default_source_name ? i->default_source_name : "";
            s->got = true;
        }, &s));
    return ok && s.got;
}

bool Devices::defaults(Mainloop &m, ServerDefaults &out)
{
    Locker l(m);
    return defaultsLocked(m, out);
}

bool Devices::listLocked(Mainloop &m, bool input, std::vector<DeviceInfo> &out)
{
    // The list is cleared first, so on failure out holds nothing, or only the devices that arrived
    // before the failure.
    out.clear();
    if (!m.isConnected())
        return false;
    ListState st{&m, &out};
    pa_operation *op = input ? pa_context_get_source_info_list(m.context(), onDevice<pa_source_info>, &st)
                             : pa_context_get_sink_info_list(m.context(), onDevice<pa_sink_info>, &st);
    return m.waitOperation(op);
}

bool Devices::list(Mainloop &m, bool input, std::vector<DeviceInfo> &out)
{
    Locker l(m);
    return listLocked(m, input, out);
}

bool Devices::defaultCaptureLocked(Mainloop &m, const std::string &serverDefault, DeviceInfo &out)
{
    DeviceInfo d;
    // A lookup failure, a missing name or a monitor all lead to listing every source.
    if (findLocked(m, true, serverDefault, d) && !d.isMonitor) {
        out = d;
        return true;
    }
    std::vector<DeviceInfo> all;
    if (!listLocked(m, true, all))
        return false;
    // The empty default makes findIn return null, so only the first-non-monitor scan applies.
    const DeviceInfo *found = defaultCaptureIn(all, std::string());
    if (found)
        out = *found;
    return found != nullptr;
}

bool Devices::defaultCapture(Mainloop &m, const std::string &serverDefault, DeviceInfo &out)
{
    Locker l(m);
    return defaultCaptureLocked(m, serverDefault, out);
}

bool Devices::findLocked(Mainloop &m, bool input, const std::string &name, DeviceInfo &out)
{
    if (!m.isConnected() || name.empty())
        return false;
    // A by-name query yields at most one entry; an empty vector means the server answered without
    // a device.
    std::vector<DeviceInfo> found;
    ListState st{&m, &found};
    const char *n = name.c_str();
    pa_operation *op = input ? pa_context_get_source_info_by_name(m.context(), n, onDevice<pa_source_info>, &st)
                             : pa_context_get_sink_info_by_name(m.context(), n, onDevice<pa_sink_info>, &st);
    if (!m.waitOperation(op) || found.empty())
        return false;
    out = found.front();
    return true;
}

bool Devices::find(Mainloop &m, bool input, const std::string &name, DeviceInfo &out)
{
    Locker l(m);
    return findLocked(m, input, name, out);
}

bool Devices::setVolume(Mainloop &m, bool input, const std::string &name, double volume)
{
    Locker l(m);
    DeviceInfo d;
    // The device is looked up first to learn its channel count.
    if (!findLocked(m, input, name, d))
        return false;
    pa_cvolume v;
    // Every channel gets the same value, rounded to nearest: 0.5 gives 0.5 * 65536 + 0.5 =
    // 32768.5, stored as 32768. A spec of zero channels is treated as one channel.
    pa_cvolume_set(&v, d.spec.channels ? d.spec.channels : 1, pa_volume_t(volume * PA_VOLUME_NORM + 0.5));
    SuccessState s;
    pa_operation *op = input ? pa_context_set_source_volume_by_name(m.context(), name.c_str(), &v, onSuccess, &s)
                             : pa_context_set_sink_volume_by_name(m.context(), name.c_str(), &v, onSuccess, &s);
    // Success needs both a finished operation and the server's acceptance.
    return m.waitOperation(op) && s.ok;
}

bool Devices::setMute(Mainloop &m, bool input, const std::string &name, bool mute)
{
    Locker l(m);
    SuccessState s;
    pa_operation *op = input ? pa_context_set_source_mute_by_name(m.context(), name.c_str(), mute, onSuccess, &s)
                             : pa_context_set_sink_mute_by_name(m.context(), name.c_str(), mute, onSuccess, &s);
    return m.waitOperation(op) && s.ok;
}

} // namespace pulse
