#pragma once

#include "core/GameManager.h"
#include "core/IStartUpState.h"

#include "engine/async/Subscription.h"
#include "engine/base/TypeInfo.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"

namespace engine
{
class Container;
template <typename T>
class FieldTable;
class Injector;
} // namespace engine

namespace zentu
{

class MissionManager;
class PlayerManager;
class SceneLoader;
class SceneLoadedEvent;

// Takes the game from the bare core scene to something the player can use, a scene manager of the core scene. A
// returning player gets the system menu and the menu; a first start (no account on this device for the current
// server environment) gets the system menu alone and, once the player data has arrived, the first mission at once.
// The white background that covers the start is hidden once there is something to see. It answers IStartUpState for
// every scene: it binds itself to it in the core scene's context.
class GameLauncher final : public GameManager, public IStartUpState
{
    ENGINE_TYPE(GameLauncher)

public:
    // Seconds from the moment that allows it to the hiding of the white background.
    static constexpr double FirstStartHideSeconds = 1.0; // after the system menu loaded, on a first start
    static constexpr double MenuHideSeconds = 0.2; // after the menu loaded, on a returning start
    static constexpr double PlayerDataHideSeconds = 0.1; // after the first player data arrived

    // The white start-up background of the core scene, active when the game starts; none hides nothing.
    engine::Handle<engine::GameObject> m_WhiteBgr;

    static void DeclareFields(engine::FieldTable<GameLauncher>& fields);
    void InjectDependencies(engine::Injector& injector) override;
    // Starts the scene loads that fit the start and finishes at once, waiting neither for them nor for the data.
    [[nodiscard]] engine::Task<void> Init() override;

    // True for the whole run once Init found no account for the current environment. Init runs from the core scene's
    // start, before anything of a scene loaded after it starts, so the screens have the answer from their start.
    [[nodiscard]] bool isFirstStartUp() const override { return m_IsFirstStartUp; }
    // True once the first player data has arrived.
    [[nodiscard]] bool playerDataLoaded() const { return m_PlayerDataLoaded; }

private:
    void Construct(PlayerManager& playerManager, SceneLoader& sceneLoader, MissionManager& missionManager,
                   engine::Container& container);

    void GetData();
    void SceneLoaded(const SceneLoadedEvent& evt);
    void HideWhiteBackground(double seconds);

    PlayerManager* m_PlayerManager = nullptr; // managers of the same scene
    SceneLoader* m_SceneLoader = nullptr; // lives on the project object for the whole run
    MissionManager* m_MissionManager = nullptr;
    bool m_IsFirstStartUp = false;
    bool m_PlayerDataLoaded = false;
    // Each ends once the event it waits for has come.
    engine::Subscription m_LoadData;
    engine::Subscription m_SceneLoaded;
};

} // namespace zentu
