#include "app/Application.h"

#include "core/CoreComponents.h"
#include "core/CoreProjectInstaller.h"
#include "gui/GuiComponents.h"
#include "gui/demo/DemoComponents.h"
#include "progression/ProgressionContent.h"

#include "engine/base/Log.h"
#include "engine/base/LogSinks.h"
#include "engine/content/AppSettings.h"
#include "engine/content/Resources.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/loop/HeadlessBackend.h"
#include "engine/loop/MainLoop.h"
#include "engine/loop/Runtime.h"
#include "engine/loop/SdlBackend.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileCredentialStore.h"
#include "engine/platform/SqlitePreferences.h"
#include "engine/platform/SystemReachability.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/services/JsonLinesAnalytics.h"
#include "engine/time/Clock.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zentu
{

namespace
{

std::atomic<bool> g_StopRequested{false};

extern "C" void OnStopSignal(int)
{
    g_StopRequested.store(true);
}

// Removes a sink from the log when the run ends.
class ScopedSink final
{
public:
    explicit ScopedSink(std::shared_ptr<engine::ILogSink> sink)
        : m_Id(engine::Log::AddSink(std::move(sink)))
    {
    }
    ~ScopedSink() { engine::Log::RemoveSink(m_Id); }
    ScopedSink(const ScopedSink&) = delete;
    ScopedSink& operator=(const ScopedSink&) = delete;

private:
    engine::Log::SinkId m_Id;
};

void WarnAboutUnusedOptions(const CommandLineOptions& options)
{
    const auto warn = [](const char* option) { ENGINE_LOG_WARNING(option, " has no effect in this build yet"); };
    if (options.autoplay)
        warn("--autoplay");
}

std::filesystem::path ContentRoot(const CommandLineOptions& options)
{
    if (options.contentDir)
        return *options.contentDir;
    return ZENTU_DEFAULT_CONTENT_DIR;
}

std::string WithoutTrailingSlashes(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// Points the current environment at url (--server); false, with an error, for a url the client would refuse.
// Another server than the authored one is another environment, named "<name>@<url>": the login and the unsent
// batches are kept per environment, and those of one server must never be sent to another.
bool UseServerUrl(engine::AppSettings& settings, const std::string& url)
{
    engine::AppSettings::Environment* current = settings.CurrentEnvironment();
    if (current == nullptr)
    {
        ENGINE_LOG_ERROR("--server: the settings name no current environment");
        return false;
    }
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
    {
        ENGINE_LOG_ERROR("--server '", url, "': a server url starts with http:// or https://");
        return false;
    }
    if (WithoutTrailingSlashes(url) != WithoutTrailingSlashes(current->url))
    {
        current->name += "@" + WithoutTrailingSlashes(url);
        settings.currentEnvironment = current->name;
    }
    current->url = url;
    ENGINE_LOG("Game server: ", url);
    return true;
}

// The settings file: --settings, or the one under the content root. None (an error logged) when it cannot be used.
std::optional<engine::AppSettings> ReadSettings(const CommandLineOptions& options,
                                                const std::filesystem::path& contentRoot)
{
    const std::filesystem::path file =
        options.settingsFile ? std::filesystem::path(*options.settingsFile) : contentRoot / engine::AppSettingsPath;
    engine::AppSettingsReadResult read = engine::ReadAppSettings(file);
    if (!read.settings)
    {
        ENGINE_LOG_ERROR("The settings cannot be used: ", read.error);
        return std::nullopt;
    }
    return std::move(read.settings);
}

} // namespace

Application::Application(CommandLineOptions options)
    : m_Options(std::move(options))
{
}

int Application::Run()
{
    ScopedSink console(std::make_shared<engine::ConsoleLogSink>());
    std::unique_ptr<ScopedSink> file;
    if (m_Options.logFile)
    {
        auto sink = std::make_shared<engine::FileLogSink>(*m_Options.logFile);
        if (!sink->IsOpen())
        {
            ENGINE_LOG_ERROR("The log file '", *m_Options.logFile, "' cannot be opened for writing");
            return 1;
        }
        file = std::make_unique<ScopedSink>(std::move(sink));
    }

    g_StopRequested.store(false);
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    WarnAboutUnusedOptions(m_Options);

    const std::filesystem::path contentRoot = ContentRoot(m_Options);
    std::error_code error;
    if (!std::filesystem::is_directory(contentRoot, error))
    {
        ENGINE_LOG_ERROR("The content folder '", contentRoot.string(), "' does not exist");
        return 1;
    }
    std::optional<engine::AppSettings> settings = ReadSettings(m_Options, contentRoot);
    if (!settings)
        return 1;
    if (m_Options.serverUrl && !UseServerUrl(*settings, *m_Options.serverUrl))
        return 1;
    std::optional<engine::DataFolder> dataFolder =
        m_Options.dataDir ? std::optional<engine::DataFolder>(engine::DataFolder(*m_Options.dataDir))
                          : engine::DataFolder::FromEnvironment();
    if (!dataFolder)
        return 1;
    ENGINE_LOG("Data folder: ", dataFolder->Root().string());
    engine::Resources resources(contentRoot);
    ENGINE_LOG("Content: ", resources.Names().size(), " assets under ", contentRoot.string());
    engine::SqlitePreferences preferences(*dataFolder);
    engine::FileCredentialStore credentials(*dataFolder);
    // The analytics destinations the settings turn on write to the data folder's analytics file.
    engine::AnalyticsServices analytics(settings->analytics, *dataFolder);
    // Pumped once per frame by the loop; declared before the world, so transfers still running when it goes end
    // after every task that could wait for them.
    engine::CurlHttpClient http(settings->pinnedCertificatePem);
    engine::SystemClock systemClock;
    engine::SystemReachability reachability(systemClock);

    bool headless = m_Options.headless;
    if (!headless && !engine::SdlBackend::DisplayAvailable())
    {
        ENGINE_LOG("No display found: running headless");
        headless = true;
    }

    std::unique_ptr<engine::IBackend> backend;
    if (headless)
    {
        backend = std::make_unique<engine::HeadlessBackend>(
            m_Options.realtime ? engine::HeadlessBackend::RealTime : engine::HeadlessBackend::DefaultFrameDelta);
    }
    else
    {
        auto window = std::make_unique<engine::SdlBackend>();
        if (!window->IsOpen())
            return 1;
        backend = std::move(window);
    }

    // The world, the loop, the engine's components and services, and the project context, parent of the core
    // scene's: what every scene resolves, made before the first scene.
    engine::Runtime runtime(*backend, {.coreSceneName = CoreSceneName});
    // The window has no cut-outs; the settings may give it a safe area to lay the interface out in.
    runtime.Device().SetSafeArea(settings->safeArea);
    // The components that scene and template files may name; the game's layers add theirs as they arrive.
    zentu::RegisterCoreComponents(runtime.Components());
    zentu::RegisterCoreAssets(resources);
    zentu::RegisterGuiComponents(runtime.Components());
    zentu::RegisterGuiDemoComponents(runtime.Components());
    zentu::RegisterGuiAssets(resources);
    zentu::RegisterProgressionComponents(runtime.Components());
    zentu::RegisterProgressionAssets(resources);
    engine::Container& project = runtime.Project();
    project.Bind<engine::Resources>().ToInstance(resources);
    project.Bind<engine::IPreferences>().ToInstance(preferences);
    project.Bind<engine::AppSettings>().ToInstance(*settings);
    project.Bind<engine::IHttpClient>().ToInstance(http);
    project.Bind<engine::INetworkReachability>().ToInstance(reachability);
    project.Bind<engine::DataFolder>().ToInstance(*dataFolder);
    project.Bind<engine::ICredentialStore>().ToInstance(credentials);
    project.Bind<engine::IEngineAnalytics>().ToInstance(analytics.EngineAnalytics());
    project.Bind<engine::IAttribution>().ToInstance(analytics.Attribution());
    project.Bind<engine::ICrashReportEvents>().ToInstance(analytics.CrashReports());
    project.Bind<engine::ISocialSdk>().ToInstance(analytics.Social());
    runtime.UseContent(resources);
    engine::SceneManager& scenes = runtime.GetWorld().Scenes();
    engine::GameObject& projectObject = scenes.PersistentScene().CreateObject("ProjectContext");
    projectObject.AddComponent<CoreProjectInstaller>().Install(project);
    runtime.StartProject();

    if (!scenes.IsRegistered(CoreSceneName))
    {
        ENGINE_LOG_ERROR("The content has no core scene: 'Scenes/", CoreSceneName, ".json' is missing");
        return 1;
    }
    if (scenes.LoadNow(CoreSceneName) == nullptr)
        return 1;
    ENGINE_LOG("Loaded scene ", CoreSceneName, headless ? " (headless)" : "");
    if (m_Options.sceneName)
    {
        if (!scenes.IsRegistered(*m_Options.sceneName))
        {
            ENGINE_LOG_ERROR("--scene: the content has no scene '", *m_Options.sceneName, "'");
            return 1;
        }
        if (scenes.LoadNow(*m_Options.sceneName) == nullptr)
            return 1;
        ENGINE_LOG("Loaded scene ", *m_Options.sceneName);
    }

    engine::MainLoop& loop = runtime.Loop();
    loop.AddHook(engine::FramePhase::AfterTimeAdvance, [&loop, &http] {
        if (g_StopRequested.load())
            loop.RequestQuit();
        http.Pump();
    });
    // --screenshot: the first frame drawn at or after --at, as it goes to the screen.
    const auto& time = runtime.GetWorld().GetTime();
    enum class Shot { NotYet, Saved, Failed };
    Shot shot = Shot::NotYet;
    if (m_Options.screenshotFile)
    {
        if (headless)
            ENGINE_LOG_ERROR("--screenshot needs a display: a headless run draws nothing, so no picture can be taken");
        else
        {
            loop.AddHook(engine::FramePhase::Render, [&] {
                if (shot != Shot::NotYet || time.UnscaledTime() < m_Options.screenshotAtSeconds.value_or(0.0))
                    return;
                const auto* renderer = runtime.GetWorld().System<engine::RenderSystem>();
                shot = renderer != nullptr && engine::SaveScreenshot(*renderer, *m_Options.screenshotFile)
                           ? Shot::Saved
                           : Shot::Failed;
            });
        }
    }
    loop.Run(m_Options.frames.value_or(0), m_Options.seconds.value_or(0.0));
    if (m_Options.screenshotFile && !headless && shot == Shot::NotYet)
        ENGINE_LOG_ERROR("--screenshot: the run ended at ", time.UnscaledTime(), " s, before --at ",
                         m_Options.screenshotAtSeconds.value_or(0.0), " s; no picture was taken");

    ENGINE_LOG("Run ended after ", time.FrameCount(), " frames, ", time.UnscaledTime(), " s");
    runtime.Application().NotifyQuitting();
    runtime.Shutdown();
    http.CancelAll();
    // A picture asked for and not taken fails the run, so a script waiting for the file hears why.
    return m_Options.screenshotFile && shot != Shot::Saved ? 1 : 0;
}

} // namespace zentu
