/*
 * Decides what answers each HTTP request and records the outcome. Route() first checks the Host
 * header, then tries the test routes, the bundles and the game actions in that order, and refuses
 * what is left. Game requests pass through form decoding, an optional injected fault and the game
 * service; bundle requests take a similar path to the bundle files. In test mode both are entered
 * in the journal before they are handled and completed once a reply exists. The paths end by
 * writing a log line, timed from the moment routing began.
 */
#include "server/RequestRouter.h"

#include "server/FormCodec.h"
#include "server/GameService.h"
#include "server/NoteText.h"
#include "server/RequestLog.h"

#include "engine/serial/Json.h"

#include <algorithm>
#include <cctype>

namespace zentu::server
{

namespace
{

// Every game reply goes out as HTTP 200, refusals included: the record's own "status" carries the refusal's
// class, and other HTTP statuses are left to fault injection and to paths the server does not serve (an unknown
// action among them, 404), so a client can tell an injected failure from the server's answer.
constexpr int GameReplyStatus = 200;
constexpr int UnservedStatus = 404;
// A request for another host than this server's own.
constexpr int MisdirectedStatus = 421;
// A game request whose body is not a form.
constexpr int NotAFormStatus = 415;

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The reply's "id" and "error", for the log line; a body that is not such an object gives neither.
void ReadReplyHead(const nlohmann::json& body, RequestLogEntry& entry)
{
    if (!body.is_object())
        return;
    if (const auto id = body.find("id"); id != body.end() && id->is_number_integer())
        entry.replyId = id->get<std::int64_t>();
    if (const auto error = body.find("error"); error != body.end() && error->is_string())
        entry.error = error->get<std::string>();
}

// The same for a reply body as text: a fault's body is the test's, and may be anything.
void ReadReplyHead(const std::string& body, RequestLogEntry& entry)
{
    // Nesting is checked before the parser sees the text. With exceptions turned off, broken JSON
    // yields a discarded value, which is no object and so leaves the entry as it was.
    if (engine::JsonNestingWithin(body))
        ReadReplyHead(nlohmann::json::parse(body, nullptr, false), entry);
}

// The /<version>/<action> of a game path; false for any other path.
bool SplitGamePath(const std::string& path, std::string& version, std::string& action)
{
    // The shortest path that fits is "/a/b", four characters. "/1-2/login" splits into "1-2" and
    // "login"; an empty part, a trailing slash or a third part is refused, and the outputs are
    // then left untouched.
    if (path.size() < 4 || path.front() != '/')
        return false;
    const std::size_t slash = path.find('/', 1);
    if (slash == std::string::npos || slash == 1 || slash + 1 == path.size() ||
        path.find('/', slash + 1) != std::string::npos)
        return false;
    version = path.substr(1, slash - 1);
    action = path.substr(slash + 1);
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The four-iterator form of std::equal also compares lengths, so a mere prefix does not match.
    // The casts matter because std::tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A form body: "application/x-www-form-urlencoded", with or without parameters ("; charset=UTF-8").
bool IsForm(const HttpRequest& request)
{
    const std::string* type = request.FindHeader("Content-Type");
    if (type == nullptr)
        return false;
    std::string_view media(*type);
    // Without a semicolon find() gives npos and substr() keeps the whole value. Blanks before the
    // semicolon are trimmed afterwards, so "type ; charset=UTF-8" still compares as "type".
    media = media.substr(0, media.find(';'));
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t'))
        media.remove_suffix(1);
    return EqualsNoCase(media, "application/x-www-form-urlencoded");
}

std::optional<std::string> FindField(const FormFields& fields, std::string_view name)
{
    const auto found = std::find_if(fields.begin(), fields.end(), [name](const auto& f) { return f.first == name; });
    if (found == fields.end())
        return std::nullopt;
    return found->second;
}

} // namespace

// The test routes are handed the same fault injector and journal that RouteGame() and
// RouteBundle() work with, which is how a test controls and observes those requests.
RequestRouter::RequestRouter(GameService& service, RequestLog& log, bool testMode, std::string bundlesFolder)
    : m_Service(service)
    , m_Log(log)
    , m_TestMode(testMode)
    , m_TestRoutes(service, m_Faults, m_Journal)
    , m_Bundles(std::move(bundlesFolder))
{
}

void RequestRouter::SetOwnAddress(const std::string& host, int port)
{
    const std::string suffix = ":" + std::to_string(port);
    // A colon in the host means an IPv6 address, which a Host header writes in brackets to set it
    // off from the port: "::1" with port 8080 becomes "[::1]:8080". "localhost:8080" is accepted
    // beside it.
    const bool v6 = host.find(':') != std::string::npos;
    m_OwnHosts = {(v6 ? "[" + host + "]" : host) + suffix, "localhost" + suffix};
}

bool RequestRouter::IsOwnHost(const HttpRequest& request) const
{
    const std::string* host = request.FindHeader("Host");
    // The port is part of the comparison, and a request with no Host header is refused. While the
    // list is empty nothing matches, so SetOwnAddress() has to come before the first request.
    return host != nullptr && std::any_of(m_OwnHosts.begin(), m_OwnHosts.end(),
                                          [host](const std::string& own) { return EqualsNoCase(*host, own); });
}

nlohmann::ordered_json RequestRouter::RefusalRecord(const std::string& code, int status, const std::string& message,
                                                    const std::string& path)
{
    return {{"id", 2}, {"error", code}, {"status", status}, {"message", message}, {"path", path}};
}

RouteOutcome RequestRouter::Route(const HttpRequest& request, const Pause& pause)
{
    const auto start = std::chrono::steady_clock::now();
    RouteOutcome outcome;
    // This comes before all routing, so the test routes and bundles are bound to the host as well.
    if (!IsOwnHost(request))
    {
        const std::string own = m_OwnHosts.empty() ? std::string("nobody yet") : m_OwnHosts.front();
        outcome.response = HttpResponse::JsonInOrder(
            MisdirectedStatus, RefusalRecord("bad_form", MisdirectedStatus,
                                             "This server answers only requests for the host " + own + ".",
                                             ValidUtf8(request.path)));
        LogReply(request.method + " " + request.path, outcome.response, start);
        return outcome;
    }
    const std::string_view testPrefix = TestRoutes::Prefix;
    // Without test mode the control routes do not exist, so they get the same refusal as any unknown path.
    const bool testPath = request.path.compare(0, testPrefix.size(), testPrefix) == 0;
    if (m_TestMode && testPath)
    {
        // An exception from a test route becomes a 500 reply that names the cause, and the server
        // carries on.
        try
        {
            outcome.response = m_TestRoutes.Handle(request);
        }
        catch (const std::exception& failure)
        {
            outcome.response =
                HttpResponse::Json(500, {{"error", std::string("the test route failed: ") + failure.what()}});
        }
        LogReply(request.method + " " + request.path, outcome.response, start);
        return outcome;
    }

    // Bundle paths are tried before the game pattern, so a path that would fit both is served as a
    // bundle.
    if (!testPath && BundleFiles::IsBundlePath(request.path))
        return RouteBundle(request, pause, start);

    std::string version;
    std::string action;
    // A test path gets here only without test mode; it skips the game pattern even if it has that
    // shape and ends in the 404 below.
    if (!testPath && SplitGamePath(request.path, version, action))
    {
        if (request.method == "POST")
            return RouteGame(request, version, action, pause, start);
        outcome.response = HttpResponse::JsonInOrder(
            405,
            RefusalRecord("unknown_action", 405,
                          "Game requests are sent with POST; this server does not answer " + request.method + " here.",
                          request.path));
        outcome.response.headers.emplace_back("Allow", "POST");
    }
    else
    {
        outcome.response = HttpResponse::JsonInOrder(
            404,
            RefusalRecord("unknown_action", 404,
                          "There is nothing at this path; game requests go to /<version>/<action>.", request.path));
    }
    LogReply(request.method + " " + request.path, outcome.response, start);
    return outcome;
}

// Handles one game request in a fixed order: decode the form, pick a fault, open the journal
// entry, call the service, then finish. Every way out goes through the finish lambda, so a new
// early return must use it too or the request goes missing from the log.
RouteOutcome RequestRouter::RouteGame(const HttpRequest& request, const std::string& version, const std::string& action,
                                      const Pause& pause, std::chrono::steady_clock::time_point start)
{
    std::string formError;
    int formStatus = 400;
    std::optional<FormFields> fields;
    if (IsForm(request))
        fields = FormCodec::Decode(request.body, formError);
    else
    {
        formError = "Game requests are sent as forms, with Content-Type application/x-www-form-urlencoded.";
        formStatus = NotAFormStatus;
    }
    // Faults are matched against the decoded fields, so a request whose form cannot be read is
    // never given one.
    const std::optional<Fault> fault = m_TestMode && fields ? m_Faults.Take(action, *fields) : std::optional<Fault>();
    const std::optional<std::string> faultMode =
        fault ? std::optional<std::string>(FaultInjector::ModeName(fault->mode)) : std::nullopt;
    // Entered before handling, so a request that is then closed or left hanging still shows up,
    // with a null reply. An unreadable form is entered with no fields. The 0 used outside test
    // mode is never passed on.
    const std::int64_t seq =
        m_TestMode ? m_Journal.Begin(request.path, action, fields.value_or(FormFields{}), faultMode) : 0;

    RequestLogEntry entry;
    entry.action = action;
    if (faultMode)
        entry.notes.push_back("fault: " + *faultMode);
    if (fields)
    {
        // The client names its version twice; a mismatch is worth a look but never a refusal.
        if (const std::optional<std::string> clientVersion = FindField(*fields, "clientVersion"))
        {
            // The path writes the version with dashes: "1.2.3" in the field matches "1-2-3" in the
            // path.
            std::string dashed = *clientVersion;
            std::replace(dashed.begin(), dashed.end(), '.', '-');
            if (dashed != version)
                entry.notes.push_back("version: the path says " + version + ", clientVersion says " + *clientVersion);
        }
    }

    RouteOutcome outcome;
    // Ends the request: the journal learns the reply, the log gets its line. head is the reply object when it is
    // at hand, to save reading the body back.
    const auto finish = [&](const nlohmann::json* head) {
        // Close and Hang leave the journal's reply null. CloseAfterApply also ends as
        // Delivery::Close, so the fault's mode has to be checked to record the reply that was made
        // but not sent.
        const bool replyMade = outcome.delivery == Delivery::Reply || outcome.delivery == Delivery::Cut ||
                               (fault && fault->mode == FaultMode::CloseAfterApply);
        if (m_TestMode && replyMade)
            m_Journal.Finish(seq, outcome.response.status, outcome.response.body);
        // Without a head only a delivered body is read back, which covers the Status and Body
        // faults. A closed or hanging request logs no reply id.
        if (head != nullptr)
            ReadReplyHead(*head, entry);
        else if (outcome.delivery == Delivery::Reply)
            ReadReplyHead(outcome.response.body, entry);
        entry.milliseconds = MillisecondsSince(start);
        m_Log.Write(entry);
        // The lambda works on outcome and entry by reference and returns a copy of outcome, so
        // both must be complete before it is called.
        return outcome;
    };

    if (!fields)
    {
        const nlohmann::ordered_json refusal = RefusalRecord("bad_form", formStatus, formError, request.path);
        // The refusal's class goes in the record and not on the wire: a body that is no form is
        // answered with HTTP 200 and "status" 415.
        outcome.response = HttpResponse::JsonInOrder(GameReplyStatus, refusal);
        const nlohmann::json head(refusal);
        return finish(&head);
    }

    if (fault)
    {
        // Close, Hang, Status, Refuse and Body end the request here, so the service never sees it
        // and no game state changes. Delay, CloseAfterApply and Cut go on to the service, and the
        // last two alter only the delivery afterwards.
        switch (fault->mode)
        {
        case FaultMode::Close:
            outcome.delivery = Delivery::Close;
            return finish(nullptr);
        case FaultMode::Hang:
            outcome.delivery = Delivery::Hang;
            outcome.hangTime = std::chrono::milliseconds(fault->hangMs);
            return finish(nullptr);
        case FaultMode::Status:
            outcome.response.status = fault->status;
            outcome.response.contentType = fault->contentType;
            outcome.response.body = fault->body;
            return finish(nullptr);
        case FaultMode::Refuse:
        {
            outcome.response = HttpResponse::JsonInOrder(200, fault->refusal);
            const nlohmann::json head(fault->refusal);
            return finish(&head);
        }
        case FaultMode::Body:
            outcome.response.body = fault->body;
            return finish(nullptr);
        case FaultMode::Delay:
            // The pause returns false when the server stops during the wait; otherwise the request
            // goes on as usual.
            if (!pause(std::chrono::milliseconds(fault->delayMs)))
            {
                // Stopping during the wait: nothing was applied, so the request is dropped like a lost connection.
                outcome.delivery = Delivery::Close;
                entry.notes.emplace_back("dropped: the server stopped during the delay");
                return finish(nullptr);
            }
            break;
        case FaultMode::CloseAfterApply:
        case FaultMode::Cut:
            break;
        }
    }

    // The fields are moved out here, so nothing below may read them. The journal already has its
    // own copy.
    const GameRequest gameRequest{request.path, version, action, std::move(*fields)};
    GameReply reply = CallService(gameRequest);
    // Only 404 passes through as an HTTP status. A 500 from CallService(), for instance, goes out
    // as HTTP 200 with "status" 500 in its body.
    outcome.response =
        HttpResponse::JsonInOrder(reply.httpStatus == UnservedStatus ? UnservedStatus : GameReplyStatus, reply.body);
    entry.playerId = reply.playerId;
    // The service's notes follow the fault and version notes already in the entry.
    entry.notes.insert(entry.notes.end(), std::make_move_iterator(reply.notes.begin()),
                       std::make_move_iterator(reply.notes.end()));
    // The service has already handled the request; only the answer is withheld, so a client sees a
    // lost connection after its action was processed.
    if (fault && fault->mode == FaultMode::CloseAfterApply)
        outcome.delivery = Delivery::Close;
    if (fault && fault->mode == FaultMode::Cut)
    {
        outcome.delivery = Delivery::Cut;
        outcome.cutBytes = fault->cutBytes;
    }
    const nlohmann::json head(reply.body);
    return finish(&head);
}

// Follows the same steps as RouteGame() for a bundle file, without a form or a player. The log
// line carries the method and path in place of an action.
RouteOutcome RequestRouter::RouteBundle(const HttpRequest& request, const Pause& pause,
                                        std::chrono::steady_clock::time_point start)
{
    // Faults name a bundle by its path; "*" stays with the game requests.
    const std::optional<Fault> fault = m_TestMode ? m_Faults.TakeForPath(request.path) : std::optional<Fault>();
    const std::optional<std::string> faultMode =
        fault ? std::optional<std::string>(FaultInjector::ModeName(fault->mode)) : std::nullopt;
    const std::int64_t seq = m_TestMode ? m_Journal.Begin(request.path, "bundle", {}, faultMode) : 0;
    RequestLogEntry entry;
    entry.action = request.method + " " + request.path;
    if (faultMode)
        entry.notes.push_back("fault: " + *faultMode);

    RouteOutcome outcome;
    // True once a fault has settled the outcome, in which case the bundle files are not asked.
    // CloseAfterApply and Cut leave it false: the bundle is still served into the response, and
    // only its delivery changes.
    bool served = false;
    if (fault)
    {
        switch (fault->mode)
        {
        case FaultMode::Close:
            outcome.delivery = Delivery::Close;
            served = true;
            break;
        case FaultMode::Hang:
            outcome.delivery = Delivery::Hang;
            outcome.hangTime = std::chrono::milliseconds(fault->hangMs);
            served = true;
            break;
        case FaultMode::Status:
            outcome.response.status = fault->status;
            outcome.response.contentType = fault->contentType;
            outcome.response.body = fault->body;
            served = true;
            break;
        case FaultMode::Refuse:
            outcome.response = HttpResponse::JsonInOrder(200, fault->refusal);
            served = true;
            break;
        case FaultMode::Body:
            // Set here because a Body fault, unlike a Status fault, does not use a content type of
            // its own.
            outcome.response.contentType = "application/octet-stream";
            outcome.response.body = fault->body;
            served = true;
            break;
        case FaultMode::Delay:
            if (!pause(std::chrono::milliseconds(fault->delayMs)))
            {
                outcome.delivery = Delivery::Close;
                entry.notes.emplace_back("dropped: the server stopped during the delay");
                served = true;
            }
            break;
        case FaultMode::CloseAfterApply:
            outcome.delivery = Delivery::Close;
            break;
        case FaultMode::Cut:
            outcome.delivery = Delivery::Cut;
            outcome.cutBytes = fault->cutBytes;
            break;
        }
    }
    if (!served)
        outcome.response = m_Bundles.Serve(request);
    // The journal keeps what the reply was, not its bytes: a bundle is no text.
    if (m_TestMode && outcome.delivery != Delivery::Hang &&
        (outcome.delivery != Delivery::Close || (fault && fault->mode == FaultMode::CloseAfterApply)))
        m_Journal.Finish(seq, outcome.response.status, {});
    // No "id" or "error" is read from a bundle reply, so this note is what shows a failed one in
    // the log.
    if (outcome.response.status != 200)
        entry.notes.push_back("status " + std::to_string(outcome.response.status));
    entry.milliseconds = MillisecondsSince(start);
    m_Log.Write(entry);
    return outcome;
}

// Turns any exception from the service into an ordinary reply, so RouteGame() can finish the
// journal and the log as for any other request.
GameReply RequestRouter::CallService(const GameRequest& request)
{
    std::string failure;
    try
    {
        return m_Service.Handle(request);
    }
    catch (const std::exception& error)
    {
        failure = error.what();
    }
    catch (...)
    {
        // Something not derived from std::exception carries no text to report.
        failure = "an unknown exception";
    }
    // A failure inside the game side must cost one reply, not the server; the client retries a server_error.
    GameReply reply;
    reply.httpStatus = 500;
    reply.body =
        RefusalRecord("server_error", 500, "The server failed while handling this request; try again.", request.path);
    // The cause goes to the log only; the client gets the general message above.
    reply.notes.push_back("error: the game service failed: " + failure);
    return reply;
}

// Builds the refusal for a request that does not go through Route(). The status is sent on the
// wire as well as in the record, and an empty path is logged as "-".
HttpResponse RequestRouter::RefuseUnreadable(int status, const std::string& message, const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    HttpResponse response = HttpResponse::JsonInOrder(status, RefusalRecord("bad_form", status, message, path));
    LogReply(path.empty() ? std::string("-") : path, response, start);
    return response;
}

void RequestRouter::LogReply(std::string action, const HttpResponse& response,
                             std::chrono::steady_clock::time_point start)
{
    RequestLogEntry entry;
    entry.action = std::move(action);
    // The body is parsed back from text, because these replies come from several places and only
    // the finished response is at hand.
    ReadReplyHead(response.body, entry);
    // A refusal record has an id and an error code, which already explain the line. A reply
    // without an integer id, such as the 500 for a failed test route, gets its HTTP status noted
    // instead.
    if (!entry.replyId && response.status != 200)
        entry.notes.push_back("status " + std::to_string(response.status));
    entry.milliseconds = MillisecondsSince(start);
    m_Log.Write(entry);
}

} // namespace zentu::server
