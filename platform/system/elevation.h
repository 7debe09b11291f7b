#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// What an elevated start reports: whether the program was started, and otherwise a code and a text.
struct ElevationResult
{
    bool started = false;
    int errorCode = 0;
    QString message;
};

// Starting a program with administrator rights (the user is asked first where the system offers that).
// The client never waits for the program. This system offers no such start to a desktop program: the
// default logs the request and refuses it, so nothing ever runs elevated. Tests install a recording one.
class Elevation
{
public:
    virtual ~Elevation();

    virtual ElevationResult runElevated(const QString &program, const QStringList &arguments,
                                        const QString &workingDirectory);

    // The instance in use: the refusing default unless a test installed another (nullptr restores it).
    static Elevation *instance();
    static void setInstance(Elevation *elevation);
};

} // namespace platform
