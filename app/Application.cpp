#include "app/Application.h"

#include "engine/base/Log.h"
#include "engine/base/LogSinks.h"
#include "engine/loop/HeadlessBackend.h"
#include "engine/loop/MainLoop.h"
#include "engine/loop/SdlBackend.h"
#include "engine/object/World.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <atomic>
#include <csignal>
#include <memory>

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
    if (options.serverUrl)
        warn("--server");
    if (options.dataDir)
        warn("--data-dir");
    if (options.contentDir)
        warn("--content");
    if (options.settingsFile)
        warn("--settings");
    if (options.autoplay)
        warn("--autoplay");
    if (options.screenshotFile)
        warn("--screenshot");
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

    engine::World world;
    world.Scenes().Register(CoreSceneName, [](engine::Scene&) {});
    if (world.Scenes().LoadNow(CoreSceneName) == nullptr)
        return 1;
    ENGINE_LOG("Loaded scene ", CoreSceneName, headless ? " (headless)" : "");

    engine::MainLoop loop(*backend, world);
    loop.AddHook(engine::FramePhase::AfterTimeAdvance, [&loop] {
        if (g_StopRequested.load())
            loop.RequestQuit();
    });
    loop.Run(m_Options.frames.value_or(0), m_Options.seconds.value_or(0.0));

    const auto& time = world.GetTime();
    ENGINE_LOG("Run ended after ", time.FrameCount(), " frames, ", time.UnscaledTime(), " s");
    world.Shutdown();
    return 0;
}

} // namespace zentu
