#pragma once

#include "core/CoreComponents.h"
#include "gui/GuiComponents.h"
#include "progression/ProgressionContent.h"

#include "engine/content/AppSettings.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/loop/EngineComponents.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FakeHttpClient.h"
#include "engine/platform/FixedReachability.h"
#include "engine/platform/MemoryCredentialStore.h"
#include "engine/platform/MemoryPreferences.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tests
{

// What the shipped core scene's modules and managers take from the project context, as the game binds it, with
// in-memory and scripted stand-ins for the platform: the content folder (with the game's assets registered), the
// preferences, the shipped settings, a transport that answers nothing unless told, a network that is there, a fresh
// data folder and an empty credential store.
struct GameServices
{
    GameServices()
        : settings(ReadShippedSettings())
    {
        zentu::RegisterCoreAssets(resources);
        zentu::RegisterGuiAssets(resources);
        zentu::RegisterProgressionAssets(resources);
    }

    // The component types of every layer the shipped scenes name, as the game registers them.
    static void RegisterComponents(engine::ComponentRegistry& registry)
    {
        engine::RegisterEngineComponents(registry);
        zentu::RegisterCoreComponents(registry);
        zentu::RegisterGuiComponents(registry);
        zentu::RegisterProgressionComponents(registry);
    }

    void BindInto(engine::Container& project)
    {
        project.Bind<engine::Resources>().ToInstance(resources);
        project.Bind<engine::IPreferences>().ToInstance(preferences);
        project.Bind<engine::AppSettings>().ToInstance(settings);
        project.Bind<engine::IHttpClient>().ToInstance(http);
        project.Bind<engine::INetworkReachability>().ToInstance(reachability);
        project.Bind<engine::DataFolder>().ToInstance(dataFolder);
        project.Bind<engine::ICredentialStore>().ToInstance(credentials);
    }

    static engine::AppSettings ReadShippedSettings()
    {
        engine::AppSettingsReadResult read =
            engine::ReadAppSettings(std::filesystem::path(ZENTU_SOURCE_DIR) / "content" / engine::AppSettingsPath);
        if (!read.settings)
            throw std::runtime_error(read.error);
        return std::move(*read.settings);
    }

    engine::Resources resources{std::filesystem::path(ZENTU_SOURCE_DIR) / "content"};
    engine::MemoryPreferences preferences;
    engine::AppSettings settings;
    engine::FakeHttpClient http;
    engine::FixedReachability reachability{true};
    TempDir dataDir;
    engine::DataFolder dataFolder{dataDir.Path()};
    engine::MemoryCredentialStore credentials;
};

} // namespace tests
