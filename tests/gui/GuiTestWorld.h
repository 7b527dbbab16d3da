#pragma once

#include "gui/GUIDialog.h"
#include "gui/GUIMenu.h"
#include "gui/GUIMenuInstaller.h"
#include "gui/GUIModule.h"
#include "gui/GUIScreen.h"
#include "gui/GUIWidget.h"
#include "gui/animators/GUIAnimatorFade.h"
#include "gui/animators/GUIAnimatorNone.h"
#include "gui/pools/GuiPool.h"

#include "core/LocalizationModule.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/support/TempDir.h"

#include "engine/content/Resources.h"
#include "engine/object/GameObject.h"
#include "engine/ui/CanvasGroup.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace tests
{

// What a test window was asked to do, counted.
struct WindowJournal
{
    int firstInitialize = 0;
    int initialize = 0;
    int back = 0;
};

// A window kind of the test's that counts its hooks. The back key hides a dialog, as a dialog's close button would.
template <typename Base>
class Counted : public Base
{
public:
    WindowJournal journal;

    void OnBack() override
    {
        Base::OnBack();
        ++journal.back;
        zentu::GUIModule* module = this->GuiModule();
        if constexpr (std::is_base_of_v<zentu::GUIDialog, Base>)
        {
            if (module != nullptr)
                module->HideDialog(*this);
        }
    }

protected:
    void FirstInitialize() override
    {
        Base::FirstInitialize();
        ++journal.firstInitialize;
    }
    void Initialize() override
    {
        Base::Initialize();
        ++journal.initialize;
    }
};

class MissionScreen final : public Counted<zentu::GUIScreen>
{
    ENGINE_TYPE(MissionScreen)
};
class HeroSelectScreen final : public Counted<zentu::GUIScreen>
{
    ENGINE_TYPE(HeroSelectScreen)
};
class MissionDialog final : public Counted<zentu::GUIDialog>
{
    ENGINE_TYPE(MissionDialog)
};
class HeroDetailDialog final : public Counted<zentu::GUIDialog>
{
    ENGINE_TYPE(HeroDetailDialog)
};
class ItemDetailDialog final : public Counted<zentu::GUIDialog>
{
    ENGINE_TYPE(ItemDetailDialog)
};
class HeaderWidget final : public Counted<zentu::GUIWidget>
{
    ENGINE_TYPE(HeaderWidget)
};
class FooterWidget final : public Counted<zentu::GUIWidget>
{
    ENGINE_TYPE(FooterWidget)
};
class SideWidget final : public Counted<zentu::GUIWidget>
{
    ENGINE_TYPE(SideWidget)
};

enum class AnimatorKind
{
    Fade, // 0.15 s each way on the unscaled clock
    None, // busy to the end of the frame
};

// A menu scene's root as the content lays it out: the menu, its installer and its pool on one object.
struct MenuParts
{
    engine::GameObject* root = nullptr;
    zentu::GUIMenu* menu = nullptr;
    zentu::GUIMenuInstaller* installer = nullptr;
    zentu::GuiPool* pool = nullptr;
};

// A headless run with a core scene of the log, localization and GUI modules (started), over a content
// folder the test writes first, and menu scenes the test builds on it.
class GuiTestWorld final
{
public:
    GuiTestWorld();
    ~GuiTestWorld();
    GuiTestWorld(const GuiTestWorld&) = delete;
    GuiTestWorld& operator=(const GuiTestWorld&) = delete;

    // Before Start: a file of the content folder ("GUIReferences/MissionDialog.json").
    void WriteContent(std::string_view name, std::string_view text) { m_Content.WriteFile(name, text); }
    // Before Start: a file or a whole folder of the shipped content ("GUI/System", "Localizations/en.txt").
    void CopyShipped(const std::string& path);
    // Reads the content, loads the core scene and runs its first frame, so both modules have started.
    void Start();

    // Registers a menu scene, its root built by AddMenu and the rest by fill, and loads it at once.
    engine::Scene& LoadMenuScene(const std::string& name, const std::function<void(MenuParts&)>& fill);

    // A window of kind W on a new child of parent, with its canvas group and animator; inactive unless asked.
    template <typename W>
    static W& AddWindow(engine::GameObject& parent, std::string name, bool active = false,
                        AnimatorKind animator = AnimatorKind::Fade)
    {
        engine::GameObject& object = parent.CreateChild(std::move(name));
        object.SetActive(active);
        object.AddComponent<engine::CanvasGroup>();
        zentu::GUIAnimator* made = nullptr;
        if (animator == AnimatorKind::Fade)
            made = &object.AddComponent<zentu::GUIAnimatorFade>();
        else
            made = &object.AddComponent<zentu::GUIAnimatorNone>();
        W& window = object.AddComponent<W>();
        window.windowAnimator = engine::Handle<zentu::GUIAnimator>(*made);
        return window;
    }

    void Step(int frames = 1) { m_World->Step(frames); }
    // Steps until the GUI module is idle; false when it is not after maxFrames.
    bool StepUntilIdle(int maxFrames = 60);

    [[nodiscard]] zentu::GUIModule& Module() const { return *m_Module; }
    [[nodiscard]] zentu::LocalizationModule& Localization() const { return *m_Localization; }
    [[nodiscard]] engine::Resources& Resources() const { return *m_Resources; }
    [[nodiscard]] CoreTestWorld& World() const { return *m_World; }
    [[nodiscard]] engine::Container* ContextOf(const engine::Scene& scene) const { return m_World->ContextOf(scene); }

private:
    TempDir m_Content;
    std::unique_ptr<engine::Resources> m_Resources;
    std::unique_ptr<CoreTestWorld> m_World;
    zentu::GUIModule* m_Module = nullptr;
    zentu::LocalizationModule* m_Localization = nullptr;
};

} // namespace tests
