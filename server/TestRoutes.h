#pragma once

#include "server/HttpRequest.h"
#include "server/HttpResponse.h"

#include <string_view>

namespace zentu::server
{

class FaultInjector;
class GameService;
class RequestJournal;

// The control routes of test mode under /__test/: faults, the journal, the clock, the seed, a database reset and
// seeded accounts. Never subject to faults. Replies are JSON; a refused control request gets {"error": text}.
// Holds references to the router's parts, which outlive it.
class TestRoutes final
{
public:
    static constexpr std::string_view Prefix = "/__test/";

    TestRoutes(GameService& service, FaultInjector& faults, RequestJournal& journal);

    [[nodiscard]] HttpResponse Handle(const HttpRequest& request);

private:
    [[nodiscard]] HttpResponse Faults(const HttpRequest& request);
    [[nodiscard]] HttpResponse Journal(const HttpRequest& request);
    [[nodiscard]] HttpResponse Clock(const HttpRequest& request);
    [[nodiscard]] HttpResponse Seed(const HttpRequest& request);
    [[nodiscard]] HttpResponse Reset(const HttpRequest& request);
    [[nodiscard]] HttpResponse Accounts(const HttpRequest& request);
    [[nodiscard]] HttpResponse Account(const HttpRequest& request, const std::string& playerId);

    GameService& m_Service;
    FaultInjector& m_Faults;
    RequestJournal& m_Journal;
};

} // namespace zentu::server
