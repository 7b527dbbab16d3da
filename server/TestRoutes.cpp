/*
 * Serves the test control requests. Handle cuts the fixed prefix off the path and picks one
 * private method by what is left; that method checks the HTTP method, then the input its route
 * takes, and changes something only when both pass. Bodies are read through ReadJson, which gives
 * either a value or a refusal ready to return, so the handlers share one pattern of early returns.
 * The class keeps no data of its own: whatever a request sets lives in the service, the fault
 * injector or the journal it refers to.
 */
#include "server/TestRoutes.h"

#include "server/FaultInjector.h"
#include "server/FormCodec.h"
#include "server/GameService.h"
#include "server/RequestJournal.h"

#include "engine/serial/Json.h"

#include <charconv>
#include <limits>

namespace zentu::server
{

namespace
{

HttpResponse Refused(int status, const std::string& message)
{
    return HttpResponse::Json(status, {{"error", message}});
}

// HTTP wants a 405 to name the methods that would have worked, so the caller passes the list just
// as the Allow header carries it, for example "GET, PUT". Keep it in step with the branches of the
// calling handler.
HttpResponse WrongMethod(const HttpRequest& request, std::string_view allowed)
{
    HttpResponse response = Refused(405, request.method + " is not served at " + request.path);
    response.headers.emplace_back("Allow", std::string(allowed));
    return response;
}

// The body as JSON; null with the refusal to send when it is not JSON at all.
std::optional<nlohmann::json> ReadJson(const HttpRequest& request, HttpResponse& refusal)
{
    // Depth is checked on the raw text first, so a body nested too deep is refused before a
    // document is built from it.
    if (!engine::JsonNestingWithin(request.body))
    {
        refusal = Refused(400, "the body of " + request.path + " is not JSON: it nests deeper than " +
                                   std::to_string(engine::MaxJsonNesting) + " levels");
        return std::nullopt;
    }
    // The false turns exceptions off: bad text, an empty body included, gives a discarded value,
    // which is tested next. Valid JSON of any kind passes, so callers must check for an object
    // themselves.
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_discarded())
    {
        refusal = Refused(400, "the body of " + request.path + " is not JSON");
        return std::nullopt;
    }
    return body;
}

// The server's clock counts nanoseconds in 64 bits, which span 292 years either side of 1970; a clock set within
// 200 years of it, with the system clock added, stays inside that span.
constexpr std::int64_t SecondsPerYear = 31'557'600; // 365.25 days
// 200 years are 6,311,520,000 seconds, or about 6.3e18 nanoseconds, against a 64-bit limit of
// about 9.2e18. The rest is the room left for the system clock's own time since 1970.
constexpr std::int64_t MaxClockSeconds = 200 * SecondsPerYear;

// Null for anything but an integer that fits 64 signed bits; 5.0 is stored as a floating-point
// number and is refused too.
std::optional<std::int64_t> ReadWholeNumber(const nlohmann::json& value)
{
    // The library also counts unsigned values as integers, so one above the signed maximum has to
    // be caught before get, which would turn it into a negative number.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    if (!value.is_number_integer())
        return std::nullopt;
    return value.get<std::int64_t>();
}

} // namespace

TestRoutes::TestRoutes(GameService& service, FaultInjector& faults, RequestJournal& journal)
    : m_Service(service)
    , m_Faults(faults)
    , m_Journal(journal)
{
}

HttpResponse TestRoutes::Handle(const HttpRequest& request)
{
    // The path must begin with Prefix: substr drops that many characters without comparing them,
    // and throws when the path is shorter.
    const std::string_view route = std::string_view(request.path).substr(Prefix.size());
    if (route == "faults")
        return Faults(request);
    if (route == "journal")
        return Journal(request);
    if (route == "clock")
        return Clock(request);
    if (route == "seed")
        return Seed(request);
    if (route == "reset")
        return Reset(request);
    if (route == "accounts")
        return Accounts(request);
    constexpr std::string_view AccountPrefix = "accounts/";
    // Takes exactly one non-empty segment after the prefix: "accounts/42" gives the id "42", while
    // "accounts/" and "accounts/42/x" fall through to the 404. The id is passed on as it stands in
    // the path.
    if (route.substr(0, AccountPrefix.size()) == AccountPrefix && route.size() > AccountPrefix.size() &&
        route.find('/', AccountPrefix.size()) == std::string_view::npos)
        return Account(request, std::string(route.substr(AccountPrefix.size())));
    return Refused(404, "there is no test route " + request.path);
}

HttpResponse TestRoutes::Faults(const HttpRequest& request)
{
    if (request.method == "DELETE")
    {
        m_Faults.Clear();
        return HttpResponse::Json(200, nlohmann::json::object());
    }
    if (request.method != "POST")
        return WrongMethod(request, "POST, DELETE");
    HttpResponse refusal;
    const std::optional<nlohmann::json> body = ReadJson(request, refusal);
    if (!body)
        return refusal;
    std::string error;
    const std::optional<int> id = m_Faults.Add(*body, error);
    if (!id)
        return Refused(400, error);
    return HttpResponse::Json(200, {{"faultId", *id}});
}

HttpResponse TestRoutes::Journal(const HttpRequest& request)
{
    if (request.method == "DELETE")
    {
        m_Journal.Clear();
        return HttpResponse::Json(200, nlohmann::json::object());
    }
    if (request.method != "GET")
        return WrongMethod(request, "GET, DELETE");
    std::string error;
    const std::optional<FormFields> query = FormCodec::Decode(request.query, error);
    if (!query)
        return Refused(400, "the query of " + request.path + " is malformed");
    // Stays 0 when the query has no since field.
    std::int64_t since = 0;
    // Other fields are ignored, and when since is repeated the last one counts.
    for (const auto& [name, value] : *query)
    {
        if (name != "since")
            continue;
        const auto parsed = std::from_chars(value.data(), value.data() + value.size(), since);
        // The whole value must be used up: "12" passes, while "12x" stops early at the x and an
        // empty value has no digits, so both are refused.
        if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size())
            return Refused(400, "since must be a whole number (a journal seq)");
    }
    return HttpResponse::Json(200, m_Journal.Since(since));
}

HttpResponse TestRoutes::Clock(const HttpRequest& request)
{
    if (request.method != "POST")
        return WrongMethod(request, "POST");
    HttpResponse refusal;
    const std::optional<nlohmann::json> body = ReadJson(request, refusal);
    if (!body)
        return refusal;
    const bool hasOffset = body->is_object() && body->contains("offsetSeconds");
    const bool hasNow = body->is_object() && body->contains("now");
    // Equal flags mean that both keys were given or neither was, and a body that is not an object
    // leaves both false. Past this point exactly one is set, so testing hasOffset alone is enough
    // to choose the key and the call.
    if (hasOffset == hasNow)
        return Refused(400, "the clock takes either {\"offsetSeconds\": n} or {\"now\": unixSeconds}");
    const std::optional<std::int64_t> value = ReadWholeNumber(body->at(hasOffset ? "offsetSeconds" : "now"));
    // The range is tested before the service is called, because the bound is what keeps the
    // clock's nanosecond count from overflowing.
    if (!value || *value < -MaxClockSeconds || *value > MaxClockSeconds)
        return Refused(400, std::string(hasOffset ? "offsetSeconds" : "now") +
                                " must be a whole number of seconds from -" + std::to_string(MaxClockSeconds) + " to " +
                                std::to_string(MaxClockSeconds) + " (200 years)");
    if (hasOffset)
        m_Service.SetClockOffset(*value);
    else
        m_Service.SetNow(*value);
    // Now is read after the change, so the caller learns the time that resulted, whichever key was
    // sent.
    return HttpResponse::Json(200, {{"now", m_Service.Now()}});
}

HttpResponse TestRoutes::Seed(const HttpRequest& request)
{
    if (request.method != "POST")
        return WrongMethod(request, "POST");
    HttpResponse refusal;
    const std::optional<nlohmann::json> body = ReadJson(request, refusal);
    if (!body)
        return refusal;
    // The parser stores a whole number from 0 up to the 64-bit unsigned maximum as unsigned.
    // Negative numbers, fractions and larger values get another type and are refused here.
    if (!body->is_object() || !body->contains("seed") || !body->at("seed").is_number_unsigned())
        return Refused(400, "the seed takes {\"seed\": a whole number from 0}");
    const std::uint64_t seed = body->at("seed").get<std::uint64_t>();
    m_Service.SetSeed(seed);
    return HttpResponse::Json(200, {{"seed", seed}});
}

HttpResponse TestRoutes::Reset(const HttpRequest& request)
{
    if (request.method != "POST")
        return WrongMethod(request, "POST");
    std::string error;
    // A failure here is a 500, not a 400, since the request carries no input that could be at
    // fault.
    if (!m_Service.Reset(error))
        return Refused(500, "the database was not emptied: " + error);
    return HttpResponse::Json(200, nlohmann::json::object());
}

HttpResponse TestRoutes::Accounts(const HttpRequest& request)
{
    if (request.method != "POST")
        return WrongMethod(request, "POST");
    HttpResponse refusal;
    const std::optional<nlohmann::json> body = ReadJson(request, refusal);
    if (!body)
        return refusal;
    if (!body->is_object() || !body->contains("playerData") || !body->at("playerData").is_object())
        return Refused(400, "an account takes {\"playerData\": {...}, \"password\": text (optional)}");
    // Stays empty when the key is absent, which the service can tell apart from an empty text. A
    // JSON null counts as present and is refused.
    std::optional<std::string> password;
    if (const auto found = body->find("password"); found != body->end())
    {
        if (!found->is_string())
            return Refused(400, "password must be text");
        password = found->get<std::string>();
    }
    std::string error;
    nlohmann::json account = m_Service.SeedAccount(body->at("playerData"), password, error);
    // A null value is the sign of failure; the fixed text stands in when no reason came with it.
    if (account.is_null())
        return Refused(400, error.empty() ? std::string("the account could not be made") : error);
    return HttpResponse::Json(200, account);
}

HttpResponse TestRoutes::Account(const HttpRequest& request, const std::string& playerId)
{
    if (request.method == "GET")
    {
        const std::optional<nlohmann::json> record = m_Service.GetAccountRecord(playerId);
        if (!record)
            return Refused(404, "there is no account " + playerId);
        return HttpResponse::Json(200, *record);
    }
    if (request.method != "PUT")
        return WrongMethod(request, "GET, PUT");
    HttpResponse refusal;
    const std::optional<nlohmann::json> body = ReadJson(request, refusal);
    if (!body)
        return refusal;
    // An unknown id is told apart here, so it gets a 404 and a record that is turned down gets a
    // 400. The body has been read by then, so a malformed one is a 400 even for an unknown id.
    if (!m_Service.GetAccountRecord(playerId))
        return Refused(404, "there is no account " + playerId);
    std::string error;
    if (!m_Service.PutAccountRecord(playerId, *body, error))
        return Refused(400, error.empty() ? "the record was not stored" : error);
    return HttpResponse::Json(200, {{"playerId", playerId}});
}

} // namespace zentu::server
