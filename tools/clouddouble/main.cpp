// clouddouble [--host 127.0.0.1] [--http-port N] [--ws-port N] [--fixtures FILE] [--recognizer script|vad|pocketsphinx]
// Prints "clouddouble http=<port> ws=<port>" when ready; stops cleanly on SIGTERM or SIGINT. --help for the usage.

#include "clouddouble.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A signal handler may only make async-signal-safe calls such as write, so the handler writes to
// one end of a socket pair and the Qt event loop watches the other end; both ends stay -1 until
// socketpair fills them.
int s_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // The byte's value does not matter: any readable data on the other end makes the notifier
    // fire.
    const char c = 1;
    ssize_t n = ::write(s_signalPipe[1], &c, 1);
    (void)n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("The local cloud double: meeting API, meeting page, messaging, speech and "
                                     "upload services on loopback. Prints \"clouddouble http=<port> ws=<port>\" "
                                     "when ready; stops on SIGTERM or SIGINT.");
    parser.addHelpOption();
    const QCommandLineOption host("host", "address to listen on (default 127.0.0.1)", "ADDRESS", "127.0.0.1");
    const QCommandLineOption httpPort("http-port", "HTTP port; 0 picks a free one (default)", "N", "0");
    const QCommandLineOption wsPort("ws-port", "websocket port; 0 picks a free one (default)", "N", "0");
    const QCommandLineOption fixtures("fixtures", "fixtures file (default: the built-in demo account)", "FILE");
    const QCommandLineOption recognizer("recognizer", "speech recogniser: script, vad or pocketsphinx", "NAME");
    parser.addOptions({host, httpPort, wsPort, fixtures, recognizer});
    // Unknown options and --help end the program here (with a message, or the usage).
    parser.process(app);
    // Positional arguments are refused. Exit code 2 marks a usage error here and for bad port or
    // recognizer values; 1 below marks a failure to set up or start.
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "clouddouble: unexpected argument '%s'\n\n%s",
                     qPrintable(parser.positionalArguments().first()), qPrintable(parser.helpText()));
        return 2;
    }
    cd::Options options;
    options.host = parser.value(host).toStdString();
    // Both ports go through one check: each pair links an option to the Options field it fills.
    // "--http-port 70000" or "--ws-port x" names the failing option and exits with 2, and 0 is
    // passed on so the server picks a free port.
    for (const auto &[option, port] : {std::make_pair(&httpPort, &options.httpPort), std::make_pair(&wsPort, &options.wsPort)}) {
        bool ok = false;
        const int value = parser.value(*option).toInt(&ok);
        if (!ok || value < 0 || value > 65535) {
            std::fprintf(stderr, "clouddouble: --%s takes a port number (0-65535), not '%s'\n",
                         qPrintable(option->names().first()), qPrintable(parser.value(*option)));
            return 2;
        }
        *port = value;
    }
    if (parser.isSet(fixtures))
        options.fixturesPath = parser.value(fixtures).toStdString();
    // Without --recognizer the recognizer keeps whatever Options sets by default; any value other
    // than the three names is a usage error.
    if (parser.isSet(recognizer)) {
        const QString kind = parser.value(recognizer);
        if (kind != "script" && kind != "vad" && kind != "pocketsphinx") {
            std::fprintf(stderr, "clouddouble: --recognizer takes script, vad or pocketsphinx, not '%s'\n",
                         qPrintable(kind));
            return 2;
        }
        options.recognizer = kind.toStdString();
    }

    // The pair exists before the handlers are installed, so a signal never finds the write end
    // still at -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return 1;
    // The byte is never read back. That does no harm: one activation is enough, because quit makes
    // exec return.
    QSocketNotifier notifier(s_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction sa;
    // Zeroing gives an empty signal mask and no flags, so SA_RESTART is not set.
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    // The notifier only fires once the event loop runs, so a signal that arrives while the server
    // is starting takes effect as soon as exec begins.
    cd::CloudDouble server(options);
    server.addDefaultModules();
    if (!server.start())
        return 1;
    // The ready line is flushed at once: when stdout is a pipe it is buffered, and whoever started
    // the process is waiting to read the ports from it.
    std::printf("clouddouble http=%d ws=%d\n", server.httpPort(), server.wsPort());
    std::fflush(stdout);

    const int rc = app.exec();
    // The server is stopped after the event loop returns, whether a signal ended it or anything
    // else called quit.
    server.stop();
    return rc;
}
