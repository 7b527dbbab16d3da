#pragma once

namespace zentu
{

// The names of the game's fixed scenes, as the scene loader and the content know them. A mission's level scene
// is named by the mission table instead.
struct Scenes final
{
    // Loaded first and never unloaded: the core manager, the modules and the long-lived managers.
    static constexpr const char* coreScene = "zentuCoreScene";
    // The loading overlay and the system dialogs; loaded at start and kept for the run.
    static constexpr const char* systemMenuScene = "zentuSystemMenuScene";
    // The menu; unloaded while a mission runs.
    static constexpr const char* menuScene = "zentuMenuScene";
    // The mission runtime, loaded together with the mission's level scene.
    static constexpr const char* gameScene = "zentuGameScene";
};

} // namespace zentu
