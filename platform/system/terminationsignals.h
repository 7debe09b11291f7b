#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Turns the signals that ask a program to end (SIGTERM when the desktop session logs out or someone runs
// kill, SIGINT from a terminal, SIGHUP when the terminal goes) into a Qt signal on the thread that
// installs them, so that the program can end the normal way: event loop left, windows closed, log flushed,
// single-instance segment released. The handler itself only writes the signal's number into a pipe that a
// socket notifier reads. A second such signal before the program has ended gets the default action: the
// program ends at once, as it would have without us.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    // Gives the three signals back their default action.
    ~TerminationSignals() override;

    // False (and nothing installed) when the pipe or a handler cannot be set up. One object at a time.
    bool install();

    // "SIGTERM", "SIGINT", "SIGHUP", or "SIG?" for another number.
    static const char *signalName(int signalNumber);

signals:
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace platform
