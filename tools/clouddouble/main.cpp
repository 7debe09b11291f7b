// clouddouble [--host 127.0.0.1] [--http-port N] [--ws-port N] [--fixtures FILE] [--recognizer script|vad|pocketsphinx]
// Prints "clouddouble http=<port> ws=<port>" when ready; stops cleanly on SIGTERM or SIGINT.

#include "clouddouble.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int s_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    ssize_t n = ::write(s_signalPipe[1], &c, 1);
    (void)n;
}

void usage()
{
    std::fprintf(stderr, "usage: clouddouble [--host 127.0.0.1] [--http-port N] [--ws-port N] [--fixtures FILE] "
                         "[--recognizer script|vad|pocketsphinx]\n");
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    cd::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--host")
            options.host = next();
        else if (arg == "--http-port")
            options.httpPort = std::stoi(next());
        else if (arg == "--ws-port")
            options.wsPort = std::stoi(next());
        else if (arg == "--fixtures")
            options.fixturesPath = next();
        else if (arg == "--recognizer")
            options.recognizer = next();
        else {
            usage();
            return 2;
        }
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(s_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    cd::CloudDouble server(options);
    server.addDefaultModules();
    if (!server.start())
        return 1;
    std::printf("clouddouble http=%d ws=%d\n", server.httpPort(), server.wsPort());
    std::fflush(stdout);

    const int rc = app.exec();
    server.stop();
    return rc;
}
