#pragma once

#include "core/server/DownloadError.h"
#include "core/server/ServerAction.h"
#include "tests/core/CoreTestWorld.h"

#include "engine/async/Subscription.h"
#include "engine/async/Task.h"
#include "engine/content/AppSettings.h"
#include "engine/platform/FixedReachability.h"
#include "engine/platform/HttpForm.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{
class DataFolder;
class ICredentialStore;
class IHttpClient;
class IPreferences;
class Resources;
} // namespace engine

namespace zentu
{
class ConfigurationsModule;
class RequestBuffer;
class ServerModule;
class ServerRequest;
} // namespace zentu

namespace tests
{

struct CoreSceneParts;

// An action of the tests' own: sent at once, its reply the common head, with fields a test chooses.
class ProbeAction final : public zentu::ServerAction<zentu::DatabaseResultObject>
{
    ENGINE_TYPE(ProbeAction)

public:
    explicit ProbeAction(std::string route = "healthcheck", zentu::ServerAction<>::PostData fields = {})
        : m_Route(std::move(route))
    {
        SetPostData(std::move(fields));
    }

    [[nodiscard]] std::string_view id() const override { return m_Route; }
    void OnSuccess() override
    {
        ++successes;
        if (failSuccess)
            throw std::runtime_error("the probe's local data could not take the reply");
    }

    int successes = 0;
    bool failSuccess = false;

private:
    std::string m_Route;
};

// A probe made shared, as the server module takes actions.
[[nodiscard]] inline std::shared_ptr<ProbeAction> Probe(std::string route = "healthcheck",
                                                        zentu::ServerAction<>::PostData fields = {})
{
    return std::make_shared<ProbeAction>(std::move(route), std::move(fields));
}

// What the hub carried from the server module, in order.
struct ServerEvents
{
    std::vector<zentu::DownloadError> downloadErrors; // kept, so a test can retry any of them later
    std::vector<std::string> requestsDone; // requestName of every RequestDoneEvent
    std::vector<float> durations; // their requestDuration
    std::vector<std::string> order; // "done:<name>", "action:<class>" and "error", as published
};

// The names of a post's fields, in the order they were sent.
[[nodiscard]] std::vector<std::string> FieldNames(const engine::HttpForm& form);
// The value of a post's field; none when it has no field of that name.
[[nodiscard]] std::optional<std::string> FieldValue(const engine::HttpForm& form, std::string_view name);

// Settings for a client of one server: environment "Local" at url, version 0.1.0 unless given.
[[nodiscard]] engine::AppSettings ServerSettings(std::string url, std::string clientVersion = "0.1.0",
                                                 std::string pinnedCertificatePem = {});

// What the configurations module takes from the project context; each outlives the world.
struct ConfigurationServices
{
    engine::Resources& resources; // with the core assets and the tests' tables registered
    engine::DataFolder& dataFolder;
    engine::ICredentialStore& credentials;
};

// A headless game whose core scene holds the server module (first), the configurations module when its services
// are given, and the persistence module, talking through the given HTTP client, which it pumps once per frame as the
// game does. Reachability starts reachable.
class ServerClientWorld final
{
public:
    ServerClientWorld(engine::IHttpClient& http, engine::IPreferences& preferences, engine::AppSettings settings,
                      std::optional<ConfigurationServices> configurations = std::nullopt);
    ~ServerClientWorld();
    ServerClientWorld(const ServerClientWorld&) = delete;
    ServerClientWorld& operator=(const ServerClientWorld&) = delete;

    // Loads the core scene and runs its first frame, which starts the modules; addMore, when given, adds to the
    // core scene after the modules (managers, say).
    void Start(const std::function<void(CoreSceneParts&)>& addMore = {});

    [[nodiscard]] zentu::ServerModule& Server() { return *m_Server; }
    // Throws std::logic_error for a world made without the configurations module.
    [[nodiscard]] zentu::ConfigurationsModule& Configurations();
    [[nodiscard]] zentu::RequestBuffer& Buffer();
    [[nodiscard]] engine::FixedReachability& Reachability() { return m_Reachability; }
    [[nodiscard]] CoreTestWorld& World() { return m_World; }
    [[nodiscard]] ServerEvents& Events() { return m_Events; }
    [[nodiscard]] double Now();

    void Step(int frames = 1) { m_World.Step(frames); }
    // Hands the action to the server module as a request made now.
    engine::SharedTask<std::shared_ptr<zentu::ServerRequest>> Load(std::shared_ptr<zentu::ServerAction<>> action);
    // Steps frames until the condition holds (checked before each frame); false when maxFrames went by first.
    // pauseMilliseconds of wall time between frames give a real server time to answer.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames, int pauseMilliseconds = 0);
    // StepUntil at least count DownloadErrors were published.
    bool StepUntilErrors(std::size_t count, int maxFrames, int pauseMilliseconds = 0);
    // Steps until this many seconds of (manual) real time have gone by.
    void Advance(double seconds) { m_World.Test().Advance(seconds); }

private:
    engine::AppSettings m_Settings;
    engine::FixedReachability m_Reachability{true};
    CoreTestWorld m_World;
    engine::IHttpClient* m_Http;
    zentu::ServerModule* m_Server = nullptr;
    bool m_WithConfigurations = false;
    zentu::ConfigurationsModule* m_Configurations = nullptr;
    ServerEvents m_Events;
    std::vector<engine::Subscription> m_Subscriptions;
};

} // namespace tests
