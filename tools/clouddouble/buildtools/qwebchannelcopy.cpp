// Build step of the double: writes Qt's web-channel client script, which libQt5WebChannel carries as the
// resource ":/qtwebchannel/qwebchannel.js", to the file named on the command line. The double serves that
// copy as "/qwebchannel.js", so its meeting page does not depend on the qrc scheme of the viewer.
#include <QCoreApplication>
#include <QFile>
#include <QWebChannel>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qwebchannelcopy OUTPUT\n");
        return 2;
    }
    // A channel object keeps the library (and so its resources) linked in.
    QWebChannel channel;
    QFile in(":/qtwebchannel/qwebchannel.js");
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qwebchannelcopy: the web-channel library has no client script\n");
        return 1;
    }
    const QByteArray script = in.readAll();
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (script.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(script) != script.size()) {
        std::fprintf(stderr, "qwebchannelcopy: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
