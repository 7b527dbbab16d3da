/*
 * Start-up happens in two stages: Construct stores the managers and subscribes to two hub events,
 * then Init decides which scenes to load, and the events finish the start later in whichever order
 * they come. Both handlers branch on the first-start flag that Init sets, so Init has to run
 * before the events it leads to. Each handler drops its subscription once its event has come, and
 * both end in the same background hide.
 */
#include "progression/launcher/GameLauncher.h"

#include "core/EventAggregator.h"
#include "core/SceneEvents.h"
#include "core/SceneLoader.h"
#include "core/Scenes.h"
#include "core/Timer.h"
#include "core/server/IGetDataServerAction.h"
#include "progression/PlayerManager.h"
#include "progression/missions/MissionManager.h"

#include "engine/base/Log.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/serial/FieldTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace zentu
{

namespace
{

bool Contains(const std::string& name, std::string_view part)
{
    return name.find(part) != std::string::npos;
}

} // namespace

void GameLauncher::DeclareFields(engine::FieldTable<GameLauncher>& fields)
{
    fields.Add("m_WhiteBgr", &GameLauncher::m_WhiteBgr);
}

void GameLauncher::InjectDependencies(engine::Injector& injector)
{
    // The base goes first: Construct already uses the event aggregator, which is not among its own
    // parameters.
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &GameLauncher::Construct);
}

void GameLauncher::Construct(PlayerManager& playerManager, SceneLoader& sceneLoader, MissionManager& missionManager,
                             engine::Container& container)
{
    m_PlayerManager = &playerManager;
    m_SceneLoader = &sceneLoader;
    m_MissionManager = &missionManager;
    // The core scene's context is every other scene's parent: the system menu, the menu and the game find it there.
    container.Bind<IStartUpState>().ToInstance(*this);
    m_LoadData =
        m_EventAggregator->GetEvent<IGetDataServerAction>().Subscribe([this](const IGetDataServerAction&) { GetData(); });
    m_SceneLoaded = m_EventAggregator->GetEvent<SceneLoadedEvent>().Subscribe(
        [this](const SceneLoadedEvent& evt) { SceneLoaded(evt); });
}

// The loaded scenes are looked at so that just the lacking ones are added: core alone gets two
// more, core with the system menu gets one, and any other set gets none.
engine::Task<void> GameLauncher::Init()
{
    if (m_PlayerManager != nullptr && m_PlayerManager->isAlreadyRegistered())
    {
        std::vector<std::string> loaded;
        for (const engine::Scene* scene : GetScene()->GetWorld().Scenes().LoadedScenes())
            loaded.push_back(scene->Name());
        const auto any = [&loaded](std::string_view part) {
            for (const std::string& name : loaded)
            {
                if (Contains(name, part))
                    return true;
            }
            return false;
        };
        if (loaded.size() == 1 && Contains(loaded.front(), Scenes::coreScene))
        {
            ENGINE_LOG(R"(Only "core" scene is loaded, opening "system menu" and "menu" scenes)");
            m_SceneLoader->LoadScenes({Scenes::systemMenuScene, Scenes::menuScene});
        }
        else if (loaded.size() == 2 && any(Scenes::coreScene) && any(Scenes::systemMenuScene))
        {
            ENGINE_LOG(R"("Core" scene and "system menu" scene is loaded, opening "menu" scene)");
            m_SceneLoader->LoadScenes({Scenes::menuScene});
            // The system menu is already there, so a delay of 0 hides the background within this
            // call.
            HideWhiteBackground(0.0);
        }
    }
    else
    {
        // The menu scene first comes when the first mission ends.
        m_IsFirstStartUp = true;
        // The flag is set ahead of the load because SceneLoaded chooses by it which scene to wait
        // for.
        if (m_SceneLoader != nullptr)
            m_SceneLoader->LoadScenes({Scenes::systemMenuScene});
    }
    return GameManager::Init();
}

// The loaded flag is set before the mission starts, so code that runs from StartFirstMission
// already reads it as true.
void GameLauncher::GetData()
{
    m_PlayerDataLoaded = true;
    // Later downloads (a new one after a lost login, say) start nothing here.
    m_LoadData.Dispose();
    if (m_IsFirstStartUp && m_MissionManager != nullptr)
        m_MissionManager->StartFirstMission();
    HideWhiteBackground(PlayerDataHideSeconds);
}

// A scene that does not fit the kind of start leaves the subscription in place: on a returning
// start the system menu's event passes by and the menu's ends the wait.
void GameLauncher::SceneLoaded(const SceneLoadedEvent& evt)
{
    if (m_IsFirstStartUp && evt.sceneName == Scenes::systemMenuScene)
    {
        HideWhiteBackground(FirstStartHideSeconds);
        m_SceneLoaded.Dispose();
    }
    else if (!m_IsFirstStartUp && evt.sceneName == Scenes::menuScene)
    {
        HideWhiteBackground(MenuHideSeconds);
        m_SceneLoaded.Dispose();
    }
}

// With the system menu loaded at 0.0 s and the data at 0.5 s of a first start, the delays end at
// 1.0 s and 0.6 s, so the data's hide does the work.
void GameLauncher::HideWhiteBackground(double seconds)
{
    // Several hides may wait at once: the first to run hides it, the others find it hidden.
    const engine::Handle<engine::GameObject> background = m_WhiteBgr;
    // The closure copies the handle and looks the object up only when it runs, since it may be
    // gone by then.
    const auto hide = [background] {
        if (engine::GameObject* object = background.Get())
            object->SetActive(false);
    };
    if (seconds <= 0.0)
    {
        hide();
        return;
    }
    Timer::In(seconds, hide, &Owner());
}

} // namespace zentu
