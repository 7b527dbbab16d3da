/*
 * Starts the server, waits for a stop signal and shuts down in order. The main thread sets up the
 * log, the service, the router and the listener, each needed by a later one, and then sleeps in
 * sigwait while the listener serves. A step that fails ends the run with a message on stderr and
 * an exit code that tells a bad command line from a failed start.
 */
#include "server/GameService.h"
#include "server/HttpListener.h"
#include "server/RequestLog.h"
#include "server/RequestRouter.h"
#include "server/ServerCommandLine.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <pthread.h>

namespace
{

constexpr int ExitStopped = 0;
constexpr int ExitCannotStart = 1;
constexpr int ExitBadCommandLine = 2;

int CannotStart(const std::string& reason)
{
    std::fprintf(stderr, "zentu-server: cannot start: %s\n", reason.c_str());
    return ExitCannotStart;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace zentu::server;

    // Skips the program name. The views point into argv, which lasts as long as main.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<ServerCommandLine> line = ServerCommandLine::Parse(arguments, error);
    if (!line)
    {
        std::fprintf(stderr, "zentu-server: %s\n\n%s", error.c_str(), ServerCommandLine::Usage().c_str());
        return ExitBadCommandLine;
    }
    if (line->help)
    {
        // Help that was asked for goes to stdout with exit code 0; after a bad command line the
        // same text goes to stderr.
        std::fputs(ServerCommandLine::Usage().c_str(), stdout);
        return 0;
    }

    // Blocked before any thread starts, so every thread inherits the mask and only sigwait() below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    RequestLog log;
    if (!line->logFile.empty() && !log.OpenFile(line->logFile, error))
        return CannotStart(error);

    std::unique_ptr<GameService> service = GameService::Open(line->game, error);
    if (!service)
        return CannotStart(error);

    std::error_code folderError;
    // The error_code overload does not throw; a path that is missing or cannot be examined simply
    // counts as not a folder.
    if (!line->bundlesFolder.empty() && !std::filesystem::is_directory(line->bundlesFolder, folderError))
        return CannotStart("--bundles " + line->bundlesFolder + " is not a folder");

    // Declared after the service and the log and before the listener, so on any return the
    // listener is destroyed first and the things it works with after it.
    RequestRouter router(*service, log, line->testMode, line->bundlesFolder);
    HttpListener listener(router);
    ListenerOptions listen;
    listen.host = line->host;
    listen.port = line->port;
    listen.tlsCertificateFile = line->tlsCertificateFile;
    listen.tlsKeyFile = line->tlsKeyFile;
    if (!listener.Start(listen, error))
        return CannotStart(error);

    if (line->testMode)
        log.WriteLine("test mode: the /__test/ routes are served");
    if (!line->bundlesFolder.empty())
        log.WriteLine("serving the asset bundles of " + line->bundlesFolder + " at /bundles/");
    if (!line->tlsCertificateFile.empty())
        log.WriteLine("serving https with the certificate " + line->tlsCertificateFile);
    // Reached only once Start has succeeded.
    log.WriteLine("listening " + listener.Address());

    int received = 0;
    // A nonzero result is an error, not a signal, so the wait is repeated. A stop signal sent
    // during startup stays pending while blocked and is taken here at once.
    while (sigwait(&stopSignals, &received) != 0)
    {
    }
    log.WriteLine(std::string("stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
    // The listener stops before the service goes, because the router it feeds works on that
    // service.
    listener.Stop();
    service.reset();
    log.WriteLine("stopped");
    return ExitStopped;
}
