/*
 * Sends requests to the game server and repeats each until its reply is accepted, its login is
 * given up or an error ends it. HandOver queues a request and waits for PumpQueue to set isQueued,
 * which means released for sending, not merely waiting in the queue. It then posts the action's
 * fields, and after a refused reply or a run of failed transfers it turns to the login handler or,
 * through Retry, to the player. Construct has to run before Init, which uses the request buffer
 * and starts the pump. Pausing and quitting both save that buffer.
 */
#include "core/server/ServerModule.h"

#include "core/PersistenceModule.h"
#include "core/server/DownloadError.h"
#include "core/server/RequestBuffer.h"
#include "core/server/RequestDoneEvent.h"
#include "core/server/RequestDroppedError.h"
#include "core/server/ServerAction.h"
#include "core/server/ServerErrorObject.h"
#include "core/server/ServerRequest.h"
#include "core/server/ZentuCertificateHandler.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/content/AppSettings.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/platform/ApplicationEvents.h"
#include "engine/platform/HttpForm.h"
#include "engine/platform/IHttpClient.h"
#include "engine/platform/INetworkReachability.h"
#include "engine/platform/X509Certificate.h"
#include "engine/serial/CompositeFormat.h"
#include "engine/serial/Json.h"
#include "engine/serial/Records.h"
#include "engine/serial/Redaction.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string_view>

namespace zentu
{

namespace
{

// Fields whose values never reach the log.
bool IsSecretField(std::string_view name)
{
    return name == "token" || name == "password" || name == "hashedId";
}

std::string LoggedFields(const ServerAction<>::PostData& fields)
{
    engine::Json object = engine::Json::object();
    for (const auto& [name, value] : fields)
    {
        if (!IsSecretField(name))
            object[name] = value;
    }
    return engine::ToCompactText(object);
}

engine::HttpForm ToForm(const ServerAction<>::PostData& fields)
{
    engine::HttpForm form;
    form.reserve(fields.size());
    for (const auto& [name, value] : fields)
        form.push_back({name, value});
    return form;
}

// Whether a refused reply says the request's login is missing or unknown to the server.
bool RefusesTheLogin(std::string_view reply, std::string_view route)
{
    try
    {
        const auto head = detail::ReadServerReply<DatabaseResultObject>(reply, route);
        return head != nullptr && (head->error == "missing_token" || head->error == "unknown_token");
    }
    catch (const ServerReplyError&)
    {
        // The reply was refused before it came here, perhaps because it cannot be read, and
        // reading it again throws again. That says nothing about the login, so the request takes
        // the ordinary retry, as it does for an empty reply, where head is null.
        return false;
    }
}

// An exception_ptr gives no access to its exception, so it is thrown again here to be caught by
// type. The text returned is never empty, even for an exception whose own message is.
std::string Describe(const std::exception_ptr& failure)
{
    try
    {
        std::rethrow_exception(failure);
    }
    catch (const std::exception& error)
    {
        return *error.what() != '\0' ? std::string(error.what()) : std::string("a failure without a message");
    }
    catch (...)
    {
        return "an unknown failure";
    }
}

} // namespace

ServerModule::~ServerModule()
{
    // The pause handler captures this, so it must be taken off before the module is gone.
    if (m_ApplicationEvents != nullptr)
        m_ApplicationEvents->OnPaused().Remove(m_PauseHandler);
}

void ServerModule::InjectDependencies(engine::Injector& injector)
{
    BaseModule::InjectDependencies(injector);
    injector.Call(*this, &ServerModule::Construct);
}

void ServerModule::Construct(RequestBuffer& requestBuffer, engine::IHttpClient& http,
                             engine::INetworkReachability& reachability, engine::AppSettings& settings,
                             engine::ApplicationEvents* applicationEvents)
{
    m_RequestBuffer = &requestBuffer;
    m_Http = &http;
    m_Reachability = &reachability;
    enviroment = ServerEnviroment::FromSettings(settings);
    m_ClientVersion.version = settings.clientVersion;
    m_PinnedCertificate = settings.pinnedCertificatePem;
    // rfind from position 0 can match only at the very start, so this asks whether the url begins
    // with the scheme. A bad certificate is logged here once, and construction goes on.
    if (enviroment.url.rfind("https://", 0) == 0 && !engine::X509Certificate::FromPem(m_PinnedCertificate))
        ENGINE_LOG_ERROR("ServerModule: the pinned server certificate is ",
                         m_PinnedCertificate.empty() ? "empty" : "not a PEM certificate",
                         ": no https server is trusted, so every request to ", enviroment.url, " fails");
    m_ApplicationEvents = applicationEvents;
    if (m_ApplicationEvents != nullptr)
        m_PauseHandler = m_ApplicationEvents->OnPaused().Add([this] { m_RequestBuffer->SaveBuffers(); });
}

void ServerModule::InstallBindings(engine::Container& container)
{
    BaseModule::InstallBindings(container);
    // The buffer is built from this module, and Construct receives that same buffer in turn, so
    // the two refer to each other.
    container.Bind<RequestBuffer>().AsSingle<ServerModule&, PersistenceModule&>();
}

void ServerModule::Init(ModuleManager& moduleManager)
{
    BaseModule::Init(moduleManager);
    ENGINE_LOG("ServerModule environment: ", enviroment.ToString());
    m_RequestBuffer->Init();
    // The pump loops for ever, so its task is kept in a member and not awaited. Until it runs, a
    // request handed over stays in its wait for isQueued.
    m_QueuePump = PumpQueue();
}

void ServerModule::OnQuit()
{
    if (m_RequestBuffer != nullptr)
        m_RequestBuffer->SaveBuffers();
}

engine::SharedTask<std::shared_ptr<ServerRequest>> ServerModule::LoadRequest(std::shared_ptr<ServerRequest> request)
{
    // Handed back as a failed task, so the caller meets this error where it awaits the result,
    // like any other failure of the request.
    if (request == nullptr)
        return engine::SharedTask<std::shared_ptr<ServerRequest>>::FromException(
            std::make_exception_ptr(std::invalid_argument("ServerModule::LoadRequest: no request")));
    // The hand-over's own task: a coroutine around it would hand the result on a frame later.
    return HandOver(std::move(request));
}

engine::Task<> ServerModule::SendRequest(std::shared_ptr<ServerRequest> request)
{
    if (request == nullptr)
        throw std::invalid_argument("ServerModule::SendRequest: no request");
    co_await HandOver(std::move(request));
}

void ServerModule::BufferAction(std::shared_ptr<BufferServerAction<>> action)
{
    // Logged and not thrown: the caller goes on, but its action is neither kept nor sent.
    if (m_RequestBuffer == nullptr)
    {
        ENGINE_LOG_ERROR("ServerModule on '", Owner().Name(), "' was never injected: the ",
                         action != nullptr ? action->ClassName() : std::string("(none)"), " action is not sent");
        return;
    }
    m_RequestBuffer->AddAction(std::move(action));
}

float ServerModule::RealtimeNow() const
{
    return static_cast<float>(GetScene()->GetWorld().GetTime().RealtimeSinceStartup());
}

engine::Task<std::shared_ptr<ServerRequest>> ServerModule::HandOver(std::shared_ptr<ServerRequest> request)
{
    // The entry stays in the queue while the request is in flight, because PumpQueue counts
    // released requests there to decide whether the next may go.
    m_RequestsQueue.push_back(request);
    while (!request->isQueued)
        co_await engine::NextFrame();
    // One coroutine from the queue to the accepted reply: each task between them would hand it on a frame later.
    std::exception_ptr failure;
    try
    {
        ServerAction<>& action = *request->serverAction;
        // Tested inside the try, so that this failure also passes through the removal and the
        // logging at the end.
        if (m_Http == nullptr || m_Reachability == nullptr)
            throw std::logic_error("ServerModule on '" + Owner().Name() + "' was never injected: it cannot send");
        bool done = false;
        while (!done)
        {
            // Built anew for every run, so a retry sends the providers' newest values.
            const std::string address = Address(action);
            AddCommonFields(action);
            ENGINE_LOG("#PLENK# Request url = ", address, ", postData = ", LoggedFields(action.postData));
            // Copied after the common fields are set. All attempts of this run post this one form;
            // only a new run of the outer loop refreshes it.
            const engine::HttpForm form = ToForm(action.postData);

            std::string lastError;
            std::optional<std::string> refusedReply;
            // Only a failed transfer leads to another automatic attempt. The first refused reply
            // ends the loop, since it needs a new login or the player's decision.
            for (int attempt = 0; attempt < Attempts && !refusedReply; ++attempt)
            {
                // The timer at an index is the wait before that attempt, so the table needs at
                // least Attempts entries. A timer of 0 posts at once without asking for
                // reachability; a longer one is replaced by the fixed wait while the network is
                // unreachable.
                double wait = m_RetryTimers[static_cast<std::size_t>(attempt)];
                if (wait > 0.0 && !m_Reachability->IsReachable())
                    wait = UnreachableWaitSeconds;
                if (wait > 0.0)
                    co_await engine::WaitRealSeconds(wait);
                if (attempt > 0)
                {
                    const engine::FormatArg arguments[] = {action.ClassName(), RealtimeNow()};
                    ENGINE_LOG(engine::TryFormatComposite("Retrying for {0} in time {1}", arguments).text);
                }

                const engine::HttpTransfer transfer = m_Http->Post(
                    address, form, m_RequestTimeout, std::make_shared<ZentuCertificateHandler>(m_PinnedCertificate));
                const engine::HttpResult result = co_await transfer;
                if (!result.HasReply())
                {
                    // refusedReply stays empty, so the loop goes on. After the last attempt the
                    // newest transfer error is the one Retry gets.
                    lastError = result.error;
                    continue;
                }

                // Whatever the status: an error page is a reply like any other.
                const std::string& body = result.reply->body;
                ENGINE_LOG("#PLENK# Server reponse: ", engine::RedactSecrets(body));
                // Called for every reply before it is judged, and before the event below reads the
                // duration.
                request->RequestDone(RealtimeNow());
                bool accepted = false;
                std::string refusal;
                try
                {
                    // OnResponse reads the reply and also applies it, so an exception from either
                    // step counts as a refusal. The inner catch keeps it from the outer one, which
                    // would end the request.
                    action.OnResponse(body);
                    accepted = true;
                }
                catch (...)
                {
                    refusal = Describe(std::current_exception());
                }
                if (accepted)
                {
                    // Published after the inner try, so an exception thrown while publishing is
                    // not mistaken for a refused reply, which would post an action the server has
                    // already accepted. By now OnSuccess has updated the local data.
                    Publish(RequestDoneEvent(std::string(action.id()), request->duration));
                    Publish(action);
                    done = true;
                    break;
                }
                ENGINE_LOG_ERROR("Parsing error for ", action.ClassName());
                lastError = std::move(refusal);
                refusedReply = body;
            }
            if (done)
                break;
            // Without a handler, or when the refusal has another cause, the request goes straight
            // to the player's retry below.
            if (refusedReply && m_LoginRefusedHandler && RefusesTheLogin(*refusedReply, action.id()))
            {
                ENGINE_LOG_WARNING("The server refused the login of the ", action.ClassName(), " request");
                // Out of the queue while the handler runs: the new login it makes must not wait behind this request.
                Remove(*request);
                engine::Task<LoginRefusal> handled = m_LoginRefusedHandler(*request);
                const LoginRefusal refusal = co_await handled;
                // The throw goes to the outer catch. The request is already out of the queue by
                // then, so the removal there finds nothing.
                if (refusal == LoginRefusal::Drop)
                    throw RequestDroppedError("The " + action.ClassName() + " request was dropped: its login is gone");
                // Back in the queue: released again when it is sent again, in flight at once when it waits for the
                // player, so that it holds the later requests as every request waiting for the player does.
                request->isQueued = refusal != LoginRefusal::SendAgain;
                m_RequestsQueue.push_back(request);
                if (refusal == LoginRefusal::SendAgain)
                {
                    while (!request->isQueued)
                        co_await engine::NextFrame();
                    // Skips Retry, so the player is not asked. The next run builds the common
                    // fields again from the providers before it posts.
                    continue;
                }
            }
            // Returns once the player confirms; the outer loop then starts a fresh run with all
            // its attempts, beginning at the first timer.
            co_await Retry(request, std::move(lastError), std::move(refusedReply));
        }
    }
    catch (...)
    {
        // Kept for later so that the removal below happens on failure as well as on success. A
        // Normal request left in the queue with isQueued set would hold back every later Normal
        // one.
        failure = std::current_exception();
    }
    Remove(*request);
    if (failure != nullptr)
    {
        // Thrown again only to tell a dropped request, which is not logged here, from other
        // failures. Both kinds still reach the caller through the last rethrow.
        try
        {
            std::rethrow_exception(failure);
        }
        catch (const RequestDroppedError&)
        {
            // The handler that dropped it said why.
        }
        catch (...)
        {
            ENGINE_LOG_ERROR("The ", request->serverAction->ClassName(),
                             " request could not be prepared: ", Describe(failure));
        }
        std::rethrow_exception(failure);
    }
    co_return request;
}

engine::Task<> ServerModule::PumpQueue()
{
    for (;;)
    {
        co_await engine::NextFrame();
        // Taken once: every Normal request waiting in a frame with none in flight goes in the same pass.
        const auto inFlight = std::count_if(m_RequestsQueue.begin(), m_RequestsQueue.end(), [](const auto& request) {
            return request->priority() == ServerRequest::Priority::Normal && request->isQueued;
        });
        // Nothing in this loop awaits, so no other coroutine on this thread can add or remove an
        // entry while the queue is walked.
        for (const std::shared_ptr<ServerRequest>& request : m_RequestsQueue)
        {
            if (request->isQueued)
                continue;
            // With Normal A in flight, Normal B and High C waiting, inFlight is 1: C is released
            // and B waits. Once A has been removed the count is 0 and B goes. A High request in
            // flight is not counted, so it holds nobody back.
            if (request->priority() == ServerRequest::Priority::High || inFlight == 0)
                request->isQueued = true;
        }
    }
}

engine::Task<> ServerModule::Retry(std::shared_ptr<ServerRequest> request, std::string error,
                                   std::optional<std::string> reply)
{
    // Redacted before its first use, as the same text goes to the log and may become the dialog's
    // text.
    error = engine::RedactSecrets(error);
    ENGINE_LOG_ERROR(error);

    std::optional<ServerErrorObject> record;
    if (reply)
        record = engine::ReadRecord<ServerErrorObject>(*reply, "reply as an error record");
    if (!record)
        ENGINE_LOG_ERROR("Error While parsing ServerErrorObject, its not a valid ServerObject!");
    // A record without message and path (the game's own refusal) would make an empty dialog: the error says more.
    const bool recordSpeaks = record && (!record->message.empty() || !record->path.empty());
    // A message "Not Found" with path "/1-2-0/evolvehero" is shown as the two texts with an empty
    // line between them.
    const std::string text = recordSpeaks ? engine::RedactSecrets(record->message + "\n\n" + record->path) : error;

    // Shared with the handler: the error, and so its handler, may outlive this wait in a copy kept by the menu.
    auto confirmed = std::make_shared<bool>(false);
    DownloadError downloadError(text);
    downloadError.retried().Add([confirmed] { *confirmed = true; });
    Publish(downloadError);
    // A named awaiter: GCC 12 mishandles closures with owning captures in a co_await's temporaries.
    auto playerConfirmed = engine::WaitUntil([flag = confirmed.get()] { return *flag; });
    // There is no time limit. The request keeps its place with isQueued set, so later Normal
    // requests wait as well. confirmed lives in this coroutine for the whole wait, which keeps the
    // closure's raw pointer valid.
    co_await playerConfirmed;
    ENGINE_LOG("The player retries the ", request->serverAction->ClassName(), " request");
}

std::string ServerModule::Address(const ServerAction<>& action) const
{
    std::string version = m_ClientVersion.version;
    // Works on a copy: version "1.2.0" and action "processbuffer" give the path
    // "/1-2-0/processbuffer", while the "clientVersion" field keeps its dots.
    std::replace(version.begin(), version.end(), '.', '-');
    return enviroment.url + "/" + version + "/" + std::string(action.id());
}

void ServerModule::AddCommonFields(ServerAction<>& action) const
{
    // Set before the providers run, so a provider that returns the same name replaces this value.
    action.SetField("clientVersion", m_ClientVersion.version);
    // By index: a provider may append another one.
    for (std::size_t i = 0; i < headers.size(); ++i)
    {
        if (!headers[i])
            continue;
        if (std::optional<std::pair<std::string, std::string>> field = headers[i]())
            action.SetField(field->first, std::move(field->second));
    }
}

void ServerModule::Remove(const ServerRequest& request)
{
    // Compared by address, so exactly this request is taken out, even if another one carries an
    // equal action.
    const auto found = std::find_if(m_RequestsQueue.begin(), m_RequestsQueue.end(),
                                    [&request](const auto& queued) { return queued.get() == &request; });
    // Finding nothing is normal: a request dropped by the login handler was removed before the
    // handler ran and comes here a second time.
    if (found != m_RequestsQueue.end())
        m_RequestsQueue.erase(found);
}

} // namespace zentu
