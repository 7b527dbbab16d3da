#include "engine/loop/Runtime.h"

#include "engine/anim/AnimRegistration.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/UIClip.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateLoader.h"
#include "engine/di/Binder.h"
#include "engine/di/SceneContexts.h"
#include "engine/input/Input.h"
#include "engine/loop/EngineComponents.h"
#include "engine/loop/IBackend.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/IRenderDevice.h"
#include "engine/render/RenderRegistration.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneFileLoader.h"
#include "engine/tween/CurveAsset.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/FontTextMetrics.h"
#include "engine/ui/UISystem.h"

#include <utility>

namespace engine
{

Runtime::Runtime(IBackend& backend, RuntimeOptions options)
    : m_Backend(&backend)
    , m_Components(std::make_unique<ComponentRegistry>())
    , m_Loop(backend, m_World)
    , m_Contexts(options.coreSceneName
                     ? std::make_unique<SceneContexts>(m_World.Scenes(), m_Project, std::move(*options.coreSceneName))
                     : nullptr)
    , m_Ticks(m_Loop, m_Project)
{
    RegisterEngineComponents(*m_Components);
    m_Loop.SetApplicationEvents(&m_Application);
    m_Loop.SetDeviceFacts(&m_Device);
    backend.FollowScreenSleep(&m_ScreenSleep);
    m_Project.Bind<ApplicationEvents>().ToInstance(m_Application);
    m_Project.Bind<IDeviceInfo>().ToInstance(m_Device);
    m_Project.Bind<ScreenSleep>().ToInstance(m_ScreenSleep);
    // The world's systems, the same with and without a display; the slots of the systems still to come stay empty
    // (an empty slot costs nothing), and are filled here, headless unless the backend draws and plays for real.
    m_World.SetSystem(std::make_unique<Input>())->SetSource(&backend.InputSource());
    m_World.SetSystem(std::make_unique<PhysicsWorld>());
    m_World.SetSystem(std::make_unique<NavigationSystem>());
    auto* ui = m_World.SetSystem(std::make_unique<UISystem>(&m_Device, m_World.System<Input>()));
    auto* render = m_World.SetSystem(std::make_unique<RenderSystem>(m_World.GetTime()));
    render->SetDevice(&backend.RenderDevice());
    render->SetUiSource(ui);
    // A window draws text in the font, and lays it out by the font's measures so what is laid out is what shows;
    // without the font (logged) it keeps the headless measures and draws boxes for characters.
    if (backend.RenderDevice().HasContext())
    {
        if (auto metrics = FontTextMetrics::LoadDejaVuSans())
            ui->SetTextMetrics(std::move(metrics));
    }
    m_World.SetSystem(std::make_unique<AudioSystem>(m_World.GetTime()))->SetDevice(&backend.AudioDevice());
    m_World.SetSystem(std::make_unique<AnimationSystem>(m_World.GetTime()));
    m_World.SetSystem(std::make_unique<Tweens>());
}

Runtime::~Runtime()
{
    Shutdown();
    m_Backend->FollowScreenSleep(nullptr);
}

std::size_t Runtime::UseContent(Resources& resources)
{
    RegisterPhysicsAssets(resources);
    RegisterRenderAssets(resources);
    RegisterAudioAssets(resources);
    RegisterAnimAssets(resources);
    RegisterCurveAssets(resources);
    RegisterUIClipAssets(resources);
    // Shaders and clips are found by name in this content.
    m_World.System<RenderSystem>()->SetResources(&resources);
    m_World.System<AudioSystem>()->SetResources(&resources);
    // The authored physics (gravity, the layers that pass through each other), when the content has it.
    if (resources.Exists(PhysicsSettingsPath))
    {
        if (const auto settings = resources.Load<PhysicsSettings>(PhysicsSettingsPath))
            m_World.System<PhysicsWorld>()->ApplySettings(*settings);
    }
    RegisterTemplateType(resources, m_World.Scenes(), *m_Components);
    return RegisterContentScenes(m_World.Scenes(), resources, *m_Components);
}

void Runtime::StartProject()
{
    m_Project.InitializeHooks();
}

void Runtime::Shutdown()
{
    m_World.Shutdown();
}

} // namespace engine
