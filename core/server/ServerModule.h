#pragma once

#include "core/BaseModule.h"
#include "core/server/BufferServerAction.h"
#include "core/server/ClientVersion.h"
#include "core/server/ServerEnviroment.h"

#include "engine/async/Signal.h"
#include "engine/async/Task.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine
{
class ApplicationEvents;
struct AppSettings;
class IHttpClient;
class INetworkReachability;
class Injector;
} // namespace engine

namespace zentu
{

class RequestBuffer;
class ServerRequest;

// The game's only road to the game server, a module of the core scene for the whole run.
//
// Every request waits in one queue. In a frame in which no released request is left in the queue, every waiting
// request is released, and those run side by side; a request handed over while any released one is still queued
// waits for the first frame in which none is. A request posts its action's fields with the common ones added
// ("clientVersion" and what the providers in headers give) to <url>/<version with '-' for '.'>/<action id>, with a
// 10 s time-out per attempt and the pinned-certificate check on https. A failed transfer is tried again after 1, 2,
// 3 and 3 s (0.2 s while the device has no network), five attempts in all. When they are used up, or at once when a
// reply cannot be read or is refused, DownloadError is published and the request waits until the player confirms;
// then it runs again from the start, for as long as it takes: no request is ever dropped, and a request waiting for
// the player holds every later one. After an accepted reply, RequestDoneEvent and then the action itself are
// published.
//
// A reply refusing the request for its login ("missing_token", "unknown_token") goes to the login-refused handler
// instead, when the account manager has set one: it makes a new login, and the request is then sent again, or
// dropped when it belonged to the login that is gone.
//
// Tokens, passwords and hashed ids never reach the log or the player's screen.
class ServerModule final : public BaseModule
{
    ENGINE_TYPE(ServerModule)

public:
    // A common field, or none: asked again before every send.
    using FieldProvider = std::function<std::optional<std::pair<std::string, std::string>>()>;

    static constexpr int Attempts = 5;
    static constexpr double RequestTimeoutSeconds = 10.0;
    static constexpr double UnreachableWaitSeconds = 0.2;

    // What a request refused for its login does next.
    enum class LoginRefusal
    {
        SendAgain, // through the queue again, its fields built anew (so with the new token)
        Drop, // it ends: its task fails with RequestDroppedError
        AskPlayer, // the player's retry, as for any other refusal
    };
    // Given the refused request; the request is out of the queue until the task ends, so requests the handler makes
    // (a new registration) can go first.
    using LoginRefusedHandler = std::function<engine::Task<LoginRefusal>(const ServerRequest& request)>;

    ServerModule() = default;
    ~ServerModule() override;

    // Made from the application settings when the module is injected.
    ServerEnviroment enviroment;
    // Appended by the parts that own the common fields, in the order they are injected; never removed. A later
    // value of a field overwrites an earlier one.
    std::vector<FieldProvider> headers;

    void InjectDependencies(engine::Injector& injector) override;
    // Binds the one RequestBuffer, made by the container with this module and the persistence module.
    void InstallBindings(engine::Container& container) override;
    // Starts the batch sender (stored batches first) and the queue pump.
    void Init(ModuleManager& moduleManager) override;
    // Writes the pending batches once more.
    void OnQuit() override;

    [[nodiscard]] const std::string& url() const { return enviroment.url; }
    [[nodiscard]] const ClientVersion& clientVersion() const { return m_ClientVersion; }

    // Hands the request over at once, whether or not anyone awaits the task. The task gives the same request on
    // the main thread once its reply was accepted and applied and the events were published; callers read the
    // reply through the action's serverResult. It fails only when the request could not be prepared (a provider
    // that throws; the request is then dropped), with RequestDroppedError when the login-refused handler dropped it,
    // and with std::invalid_argument for a null request.
    engine::SharedTask<std::shared_ptr<ServerRequest>> LoadRequest(std::shared_ptr<ServerRequest> request);
    // The same hand-over, for callers that only wait until the request is done.
    engine::Task<> SendRequest(std::shared_ptr<ServerRequest> request);
    // Adds the action to the next batch.
    void BufferAction(std::shared_ptr<BufferServerAction<>> action);

    // The real time since start-up of this module's world, in seconds: the clock of requests and batches.
    [[nodiscard]] float RealtimeNow() const;

    // The requests handed over and not yet done, oldest first.
    [[nodiscard]] const std::vector<std::shared_ptr<ServerRequest>>& RequestsQueue() const { return m_RequestsQueue; }
    // The account manager's; without one a refusal for the login waits for the player's retry like any other.
    void SetLoginRefusedHandler(LoginRefusedHandler handler) { m_LoginRefusedHandler = std::move(handler); }

    // Shortens the per-attempt time-out, so tests can see a server that never answers without waiting 10 s for
    // each attempt. The game always uses RequestTimeoutSeconds.
    void SetRequestTimeout(double seconds) { m_RequestTimeout = seconds; }

private:
    void Construct(RequestBuffer& requestBuffer, engine::IHttpClient& http, engine::INetworkReachability& reachability,
                   engine::AppSettings& settings, engine::ApplicationEvents* applicationEvents);

    // The request, once done.
    engine::Task<std::shared_ptr<ServerRequest>> HandOver(std::shared_ptr<ServerRequest> request);
    engine::Task<> PumpQueue();
    engine::Task<> Retry(std::shared_ptr<ServerRequest> request, std::string error, std::optional<std::string> reply);

    [[nodiscard]] std::string Address(const ServerAction<>& action) const;
    void AddCommonFields(ServerAction<>& action) const;
    void Remove(const ServerRequest& request);

    std::vector<std::shared_ptr<ServerRequest>> m_RequestsQueue;
    std::array<float, 6> m_RetryTimers = {0.0f, 1.0f, 2.0f, 3.0f, 3.0f, 3.0f};
    RequestBuffer* m_RequestBuffer = nullptr; // the core scene's container owns it
    ClientVersion m_ClientVersion;
    std::string m_PinnedCertificate; // PEM, an application setting
    engine::IHttpClient* m_Http = nullptr;
    engine::INetworkReachability* m_Reachability = nullptr;
    engine::ApplicationEvents* m_ApplicationEvents = nullptr;
    engine::Signal<>::Handle m_PauseHandler;
    double m_RequestTimeout = RequestTimeoutSeconds;
    LoginRefusedHandler m_LoginRefusedHandler;
    engine::Task<> m_QueuePump;
};

} // namespace zentu
