#pragma once

// The newcomer's road with a person at the controls: the guide prints one step, waits until the cloud
// double's journals (or, for the subtitle windows, which the service never sees, the client's probe) show
// it done, then prints the next. It never acts on the client.

#include "doublecontrol.h"
#include "probeclient.h"

#include <QString>

#include <functional>

struct GuideOptions
{
    QString doubleHost = "127.0.0.1";
    int doublePort = 0;
    QString probeSocket;
    qint64 clientPid = 0;
};

class Guide
{
public:
    explicit Guide(GuideOptions options);
    // 0 when the road was walked to the end, 1 when the client ended before it.
    int run();

private:
    // Waits until done() holds; false when the client ended first.
    bool waitFor(const std::function<bool()> &done);
    bool clientRuns() const;

    GuideOptions m_o;
    DoubleControl m_double;
    ProbeClient m_probe;
};
