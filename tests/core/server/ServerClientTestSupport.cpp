/*
 * Builds a small game around the server module and records what its event hub publishes, so tests
 * can drive requests frame by frame. The world's constructor binds the services, hooks the HTTP
 * pump into the frame loop and subscribes the recorders. Start then loads the core scene, and it
 * has to run before the server module is reached or an action is loaded. From there stepping
 * frames moves everything: the pump delivers replies, the module publishes, and the recorders
 * append to the shared event lists that the waiting helpers look at.
 */
#include "tests/core/server/ServerClientTestSupport.h"

#include "core/PersistenceModule.h"
#include "core/configurations/ConfigurationsModule.h"
#include "core/server/RequestBuffer.h"
#include "core/server/RequestDoneEvent.h"
#include "core/server/ServerModule.h"
#include "core/server/ServerRequest.h"
#include "tests/core/SkeletonTestTypes.h"

#include "engine/content/Resources.h"
#include "engine/di/Binder.h"
#include "engine/loop/FramePhase.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/ICredentialStore.h"
#include "engine/platform/IHttpClient.h"
#include "engine/platform/IPreferences.h"

#include <utility>

namespace tests
{

// Repeated names are kept, so comparing the whole list also catches a field that was added twice.
std::vector<std::string> FieldNames(const engine::HttpForm& form)
{
    std::vector<std::string> names;
    for (const auto& field : form)
        names.push_back(field.name);
    return names;
}

// The first field of that name wins. A field that is present but empty gives an empty string,
// which differs from no value.
std::optional<std::string> FieldValue(const engine::HttpForm& form, std::string_view name)
{
    for (const auto& field : form)
    {
        if (field.name == name)
            return field.value;
    }
    return std::nullopt;
}

engine::AppSettings ServerSettings(std::string url, std::string clientVersion, std::string pinnedCertificatePem)
{
    engine::AppSettings settings;
    settings.environments.push_back({"Local", std::move(url), false, true});
    // Has to be the same name as the environment added above, since it selects that entry.
    settings.currentEnvironment = "Local";
    settings.clientVersion = std::move(clientVersion);
    settings.pinnedCertificatePem = std::move(pinnedCertificatePem);
    return settings;
}

// The HTTP client is kept as a pointer and used in every frame, so it must outlive the world. The
// settings and the reachability are members declared before m_World, so they exist before it and
// are destroyed after it.
ServerClientWorld::ServerClientWorld(engine::IHttpClient& http, engine::IPreferences& preferences,
                                     engine::AppSettings settings, std::optional<ConfigurationServices> configurations)
    : m_Settings(std::move(settings))
    , m_Http(&http)
    , m_WithConfigurations(configurations.has_value())
{
    // Start reads m_WithConfigurations, set from the same argument, so the module is added exactly
    // when these three services are bound.
    if (configurations)
    {
        m_World.Project().Bind<engine::Resources>().ToInstance(configurations->resources);
        m_World.Project().Bind<engine::DataFolder>().ToInstance(configurations->dataFolder);
        m_World.Project().Bind<engine::ICredentialStore>().ToInstance(configurations->credentials);
    }
    m_World.Project().Bind<engine::IHttpClient>().ToInstance(http);
    m_World.Project().Bind<engine::INetworkReachability>().ToInstance(m_Reachability);
    m_World.Project().Bind<engine::IPreferences>().ToInstance(preferences);
    m_World.Project().Bind<engine::AppSettings>().ToInstance(m_Settings);
    // Replies are pumped after the clock has moved, so whatever handles them sees the time of the
    // current frame.
    m_World.Test().Loop().AddHook(engine::FramePhase::AfterTimeAdvance, [this] { m_Http->Pump(); });

    // Subscribing here, before Start loads the scene, means that events of the very first frame
    // are recorded too.
    zentu::EventAggregator& hub = m_World.Hub();
    m_Subscriptions.push_back(hub.GetEvent<zentu::DownloadError>().Subscribe([this](const zentu::DownloadError& error) {
        m_Events.downloadErrors.push_back(error);
        m_Events.order.push_back("error");
    }));
    // requestsDone and durations grow together, so the same index in both belongs to one request.
    m_Subscriptions.push_back(hub.GetEvent<zentu::RequestDoneEvent>().Subscribe([this](const auto& done) {
        m_Events.requestsDone.push_back(done.requestName);
        m_Events.durations.push_back(done.requestDuration);
        m_Events.order.push_back("done:" + done.requestName);
    }));
    // The entry carries the class, not the route: a probe sent to "login" is recorded as
    // "action:ProbeAction".
    m_Subscriptions.push_back(hub.GetEvent<zentu::ServerAction<>>().Subscribe(
        [this](const zentu::ServerAction<>& action) { m_Events.order.push_back("action:" + action.ClassName()); }));
}

ServerClientWorld::~ServerClientWorld()
{
    // The callbacks capture this and write to m_Events, so they are dropped while all members
    // still exist.
    m_Subscriptions.clear();
}

void ServerClientWorld::Start(const std::function<void(CoreSceneParts&)>& addMore)
{
    LoadCoreScene(m_World, [this, &addMore](CoreSceneParts& parts) {
        // Server() dereferences this pointer unchecked, so it and Load() may be used only once
        // this has run.
        m_Server = &parts.AddGameModule<zentu::ServerModule>("ServerModule");
        if (m_WithConfigurations)
            m_Configurations = &parts.AddGameModule<zentu::ConfigurationsModule>("ConfigurationsModule");
        parts.AddGameModule<zentu::PersistenceModule>("PersistenceModule");
        if (addMore)
            addMore(parts);
    });
    Step();
}

zentu::ConfigurationsModule& ServerClientWorld::Configurations()
{
    if (m_Configurations == nullptr)
        throw std::logic_error("this world was made without the configurations module, or not started");
    return *m_Configurations;
}

zentu::RequestBuffer& ServerClientWorld::Buffer()
{
    zentu::RequestBuffer* buffer = m_World.TryResolveInCoreScene<zentu::RequestBuffer>();
    if (buffer == nullptr)
        throw std::logic_error("the core scene binds no RequestBuffer");
    return *buffer;
}

double ServerClientWorld::Now()
{
    return m_World.Test().GetTime().RealtimeSinceStartup();
}

engine::SharedTask<std::shared_ptr<zentu::ServerRequest>>
ServerClientWorld::Load(std::shared_ptr<zentu::ServerAction<>> action)
{
    // The creation time comes from the module's own clock, and the request's duration is later
    // counted from it. A test that needs the request itself builds it and calls LoadRequest
    // directly.
    return Server().LoadRequest(std::make_shared<zentu::ServerRequest>(std::move(action), Server().RealtimeNow()));
}

bool ServerClientWorld::StepUntil(const std::function<bool()>& condition, int maxFrames, int pauseMilliseconds)
{
    return m_World.StepUntil(condition, maxFrames, pauseMilliseconds);
}

// Counts all errors recorded so far, not new ones: after one error, waiting for the next takes a
// count of 2.
bool ServerClientWorld::StepUntilErrors(std::size_t count, int maxFrames, int pauseMilliseconds)
{
    return StepUntil([this, count] { return m_Events.downloadErrors.size() >= count; }, maxFrames, pauseMilliseconds);
}

} // namespace tests
