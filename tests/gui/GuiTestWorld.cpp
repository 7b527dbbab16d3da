/*
 * Puts together a headless game with running GUI and localization modules over a temporary content
 * folder. The constructor writes two small language files, a test may add or copy more, and Start
 * then opens the folder, registers the types and loads the core scene, after which menu scenes can
 * be loaded on top. The module pointers are borrowed from the core scene and stay null until
 * Start, so the accessors and the stepping calls need Start first.
 */
#include "tests/gui/GuiTestWorld.h"

#include "gui/GuiComponents.h"
#include "gui/diagnostics/LogModule.h"

#include "core/CoreComponents.h"
#include "tests/core/SkeletonTestTypes.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/di/Binder.h"
#include "engine/object/SceneManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tests
{

GuiTestWorld::GuiTestWorld()
{
    // Both languages define the same keys with different texts, so a change of language is visible
    // in a label.
    WriteContent("Localizations/en.txt", "ID_Ok = OK\nID_Title = Missions\n");
    WriteContent("Localizations/fr.txt", "ID_Ok = D'accord\nID_Title = Missions du jour\n");
}

GuiTestWorld::~GuiTestWorld()
{
    // The world goes before the content it read.
    m_World.reset();
}

void GuiTestWorld::Start()
{
    m_Resources = std::make_unique<engine::Resources>(m_Content.Path());
    m_World = std::make_unique<CoreTestWorld>();
    engine::Runtime& runtime = m_World->Test().GetRuntime();
    engine::ComponentRegistry& components = runtime.Components();
    zentu::RegisterCoreComponents(components);
    zentu::RegisterGuiComponents(components);
    // The test windows are registered like the game's own components, so that content files can
    // name them too.
    components.Register<MissionScreen>();
    components.Register<HeroSelectScreen>();
    components.Register<MissionDialog>();
    components.Register<HeroDetailDialog>();
    components.Register<ItemDetailDialog>();
    components.Register<HeaderWidget>();
    components.Register<FooterWidget>();
    components.Register<SideWidget>();
    zentu::RegisterCoreAssets(*m_Resources);
    zentu::RegisterGuiAssets(*m_Resources);
    static_cast<void>(runtime.UseContent(*m_Resources));
    // Bound at project level before the core scene is loaded, so the binding is there when its
    // modules are built.
    m_World->Project().Bind<engine::Resources>().ToInstance(*m_Resources);
    LoadCoreScene(*m_World, [](CoreSceneParts& core) {
        // First, as in the shipped core scene: the system menu's log viewer needs it.
        core.AddGameModule<zentu::LogModule>("LogModule").m_MaxLogEntryCount = 500;
        core.AddGameModule<zentu::LocalizationModule>("LocalizationModule");
        core.AddGameModule<zentu::GUIModule>("GUIModule");
    });
    m_Module = m_World->TryResolveInCoreScene<zentu::GUIModule>();
    m_Localization = m_World->TryResolveInCoreScene<zentu::LocalizationModule>();
    // Stops a wrong setup here, before Module or Localization would dereference a null pointer.
    if (m_Module == nullptr || m_Localization == nullptr)
        throw std::logic_error("the module manager did not bind the GUI and localization modules");
    m_World->Step();
}

engine::Scene& GuiTestWorld::LoadMenuScene(const std::string& name, const std::function<void(MenuParts&)>& fill)
{
    return LoadSceneWithRoot(*m_World, name, [&fill](engine::Scene& scene) {
        MenuParts parts;
        parts.root = &scene.CreateObject("Menu");
        parts.menu = &parts.root->AddComponent<zentu::GUIMenu>();
        parts.pool = &parts.root->AddComponent<zentu::GuiPool>();
        parts.installer = &parts.root->AddComponent<zentu::GUIMenuInstaller>();
        // Linked before fill runs, so a test's callback gets a complete root and can still change
        // it.
        parts.installer->guiPool = engine::Handle<zentu::GuiPool>(*parts.pool);
        fill(parts);
    });
}

void GuiTestWorld::CopyShipped(const std::string& path)
{
    const std::filesystem::path shipped = std::filesystem::path(ZENTU_SOURCE_DIR) / "content";
    const auto copy = [&](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        // The name is relative to the content root and not to path, so files from "GUI/System"
        // keep that prefix. generic_string gives forward slashes on every platform.
        WriteContent(std::filesystem::relative(file, shipped).generic_string(), text.str());
    };
    if (!std::filesystem::is_directory(shipped / path))
    {
        copy(shipped / path);
        return;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shipped / path))
    {
        // The walk also yields the folders themselves; only files are copied, and their relative
        // names carry the subfolders.
        if (entry.is_regular_file())
            copy(entry.path());
    }
}

bool GuiTestWorld::StepUntilIdle(int maxFrames)
{
    return m_World->StepUntil([this] { return m_Module->isInIdleState(); }, maxFrames);
}

} // namespace tests
