// Build step of the double: writes Qt's web-channel client script, which libQt5WebChannel carries as the
// resource ":/qtwebchannel/qwebchannel.js", to the file named on the command line. The double serves that
// copy as "/qwebchannel.js", so its meeting page does not depend on the qrc scheme of the viewer.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QWebChannel>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Writes Qt's web-channel client script to OUTPUT.");
    parser.addHelpOption();
    parser.addPositionalArgument("OUTPUT", "the file to write");
    // Unknown options and --help end the program here (with a message, or the usage).
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "qwebchannelcopy: give exactly one OUTPUT\n\n%s", qPrintable(parser.helpText()));
        return 2;
    }
    const QString output = parser.positionalArguments().first();
    // A channel object keeps the library (and so its resources) linked in.
    QWebChannel channel;
    QFile in(":/qtwebchannel/qwebchannel.js");
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qwebchannelcopy: the web-channel library has no client script\n");
        return 1;
    }
    const QByteArray script = in.readAll();
    QFile out(output);
    if (script.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(script) != script.size()) {
        std::fprintf(stderr, "qwebchannelcopy: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
