#pragma once

#include "server/GameService.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zentu::server
{

// What zentu-server was asked to do on its command line; Usage() tells the meaning of each option.
struct ServerCommandLine
{
    static constexpr int DefaultPort = 8731;

    std::string host = "127.0.0.1"; // always a loopback address once parsed ("localhost" becomes 127.0.0.1)
    int port = DefaultPort; // 0 = an ephemeral port
    GameServiceOptions game;
    bool testMode = false;
    std::string logFile; // empty: stdout only
    std::string bundlesFolder; // served under /bundles/; empty: no bundles
    std::string tlsCertificateFile; // both set or both empty
    std::string tlsKeyFile;
    bool help = false;

    // Reads the arguments after the program name; null with error set to what is wrong (the caller prints the
    // usage and exits with 2). A host that is not a loopback address is refused here.
    [[nodiscard]] static std::optional<ServerCommandLine> Parse(std::span<const std::string_view> arguments,
                                                                std::string& error);
    [[nodiscard]] static std::string Usage();
};

} // namespace zentu::server
