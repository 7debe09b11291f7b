// tour --double-port N --client PROGRAM --shots DIR --console FILE [--figures FILE] [--plugins DIR]
//      walks the newcomer's road by itself on the X server of DISPLAY (scripts/run --tour starts everything
//      it needs); exits 0 when every step passed.
// tour --double-port N --attach-probe SOCKET --attach-pid PID --shots DIR
//      the same in a client that is already running with the probe (as a person's would be).
// tour --guide --double-port N --probe SOCKET --client-pid PID
//      prints the road step by step while a person walks it (scripts/run with a display).

#include "guide.h"
#include "tour.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // The driver opens no window: its pictures are the X server's, read through Xlib.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Walks the newcomer's road through the client against the cloud double: by "
                                     "itself with real input on the X server (the default), or as a guide that "
                                     "prints each next step while a person walks it (--guide).");
    parser.addHelpOption();
    const QCommandLineOption guide("guide", "print the steps for a person instead of walking them");
    const QCommandLineOption host("double-host", "the cloud double's address (default 127.0.0.1)", "ADDRESS", "127.0.0.1");
    const QCommandLineOption port("double-port", "the cloud double's HTTP port", "N");
    const QCommandLineOption client("client", "the varnolt program to start", "PROGRAM");
    const QCommandLineOption shots("shots", "folder of the screenshots, one per step", "DIR");
    const QCommandLineOption console("console", "file of the client's console output", "FILE");
    const QCommandLineOption figures("figures", "file to write the figures to (JSON)", "FILE");
    const QCommandLineOption plugins("plugins", "folder holding generic/libtourprobe.so", "DIR", TOUR_PLUGIN_DIR);
    const QCommandLineOption probe("probe", "the client's probe socket (--guide)", "SOCKET");
    const QCommandLineOption clientPid("client-pid", "the client's process id (--guide)", "PID");
    const QCommandLineOption attachProbe("attach-probe", "walk the road in a client already running with this probe socket", "SOCKET");
    const QCommandLineOption attachPid("attach-pid", "that client's process id", "PID");
    parser.addOptions({guide, host, port, client, shots, console, figures, plugins, probe, clientPid, attachProbe, attachPid});
    parser.process(app);
    auto refuse = [&](const QString &why) {
        std::fprintf(stderr, "tour: %s\n\n%s", qPrintable(why), qPrintable(parser.helpText()));
        return 2;
    };
    if (!parser.positionalArguments().isEmpty())
        return refuse("unexpected argument '" + parser.positionalArguments().first() + "'");
    bool ok = false;
    const int doublePort = parser.value(port).toInt(&ok);
    if (!ok || doublePort <= 0 || doublePort > 65535)
        return refuse("--double-port takes the double's HTTP port (1-65535), not '" + parser.value(port) + "'");

    if (parser.isSet(guide)) {
        GuideOptions o;
        o.doubleHost = parser.value(host);
        o.doublePort = doublePort;
        o.probeSocket = parser.value(probe);
        o.clientPid = parser.value(clientPid).toLongLong();
        if (o.probeSocket.isEmpty() || o.clientPid <= 0)
            return refuse("--guide needs --probe and --client-pid");
        return Guide(o).run();
    }

    TourOptions o;
    o.doubleHost = parser.value(host);
    o.doublePort = doublePort;
    o.client = parser.value(client);
    o.shots = parser.value(shots);
    o.console = parser.value(console);
    o.figures = parser.value(figures);
    o.pluginDir = parser.value(plugins);
    o.attachProbe = parser.value(attachProbe);
    o.attachPid = parser.value(attachPid).toLongLong();
    if (o.attachProbe.isEmpty() != (o.attachPid <= 0))
        return refuse("--attach-probe and --attach-pid go together");
    if (o.shots.isEmpty() || (o.attachPid <= 0 && (o.client.isEmpty() || o.console.isEmpty())))
        return refuse("the tour needs --client, --shots and --console");
    return Tour(o).run();
}
