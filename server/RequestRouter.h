#pragma once

#include "server/BundleFiles.h"
#include "server/FaultInjector.h"
#include "server/HttpRequest.h"
#include "server/HttpResponse.h"
#include "server/RequestJournal.h"
#include "server/TestRoutes.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zentu::server
{

class GameService;
class RequestLog;
struct GameReply;
struct GameRequest;

// What a connection does with a request once it is routed.
enum class Delivery
{
    Reply, // send the response
    Close, // close without sending a byte
    Hang, // send nothing and hold the connection for hangTime or until the client closes
    Cut, // send the head and the first cutBytes of the body, then close: a reply cut off mid-body
};

struct RouteOutcome
{
    Delivery delivery = Delivery::Reply;
    HttpResponse response;
    std::chrono::milliseconds hangTime{0};
    std::size_t cutBytes = 0;
};

// Turns one complete request into its outcome: game requests go to the game service (through the faults and the
// journal in test mode), /__test/ to the control routes in test mode, /bundles/ to the bundle files (through the
// faults named by their path in test mode), anything else gets a refusal record.
// Writes the request's log line. Shared by every connection thread; owns the faults and the journal.
//
// Only requests that name this server in their Host header are served, and game requests only as forms: a web page
// in the player's browser may post to a loopback port, but under its own host name (DNS rebinding) it is refused,
// and without preflight it can send no body but a form or plain text.
class RequestRouter final
{
public:
    // Waits for the duration; false when the server began to stop first.
    using Pause = std::function<bool(std::chrono::milliseconds)>;

    // The service and the log outlive the router. bundlesFolder: the folder /bundles/ serves; empty for none.
    RequestRouter(GameService& service, RequestLog& log, bool testMode, std::string bundlesFolder = {});

    // The address the listener serves, "127.0.0.1" or "::1" and the port: the Host a request must name, as
    // "127.0.0.1:8731", "[::1]:8731" or "localhost:8731". Set by the listener before it accepts anyone; until it
    // is set, every request is refused.
    void SetOwnAddress(const std::string& host, int port);

    [[nodiscard]] RouteOutcome Route(const HttpRequest& request, const Pause& pause);
    // The reply to a request that could not be read whole (too large, not HTTP); it is logged like any other.
    [[nodiscard]] HttpResponse RefuseUnreadable(int status, const std::string& message, const std::string& path);

    // {"id": 2, "error": code, "status": status, "message": message, "path": path}, in that order
    [[nodiscard]] static nlohmann::ordered_json RefusalRecord(const std::string& code, int status,
                                                              const std::string& message, const std::string& path);

private:
    [[nodiscard]] RouteOutcome RouteGame(const HttpRequest& request, const std::string& version,
                                         const std::string& action, const Pause& pause,
                                         std::chrono::steady_clock::time_point start);
    [[nodiscard]] RouteOutcome RouteBundle(const HttpRequest& request, const Pause& pause,
                                           std::chrono::steady_clock::time_point start);
    [[nodiscard]] GameReply CallService(const GameRequest& request);
    void LogReply(std::string action, const HttpResponse& response, std::chrono::steady_clock::time_point start);
    [[nodiscard]] bool IsOwnHost(const HttpRequest& request) const;

    GameService& m_Service;
    RequestLog& m_Log;
    const bool m_TestMode;
    std::vector<std::string> m_OwnHosts; // written once, before the first request
    FaultInjector m_Faults;
    RequestJournal m_Journal;
    TestRoutes m_TestRoutes;
    BundleFiles m_Bundles;
};

} // namespace zentu::server
