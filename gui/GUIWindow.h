#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

namespace engine
{
class Injector;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

class EventAggregator;
class GUIAnimator;
class GUIModule;
class LocalizationModule;

// The base of every window of a menu: screens, dialogs, widgets and overlays. A direct child of its menu's root;
// the GUI module shows and hides screens and dialogs, their owners drive overlays. It shows and hides itself
// through its animator and is busy while that runs. FirstInitialize runs once per window object, before its first
// Initialize; Initialize runs once per Show (and per ReTranslate) to fill the window from the current data.
class GUIWindow : public engine::Component
{
    ENGINE_TYPE(GUIWindow)

public:
    // Required: performs show and hide and says when the window is busy.
    engine::Handle<GUIAnimator> windowAnimator;
    // Filled by the container (a core-scene module, for the whole run); null for a window never injected.
    LocalizationModule* localization = nullptr;

    static void DeclareFields(engine::FieldTable<GUIWindow>& fields);
    // Every override calls this first: it hands the window the localization module, the GUI module and the hub.
    void InjectDependencies(engine::Injector& injector) override;

    void OnStart() override;
    // Not for kinds to override: FirstInitialize the first time, then Initialize, every time.
    void OnEnabled() final;
    void OnDestroyed() override;

    // Initialize runs once per Show: here when the object is active already, else from the enable hook once the
    // animator has activated it.
    virtual void Show();
    virtual void Hide();
    // The device's back key went down while this window was on top; nothing by default.
    virtual void OnBack() {}
    // Moves the object where a window made on demand goes among its siblings: last, by default.
    virtual void SetAsCorrectSibling();
    // Refills the window in the new language.
    virtual void ReTranslate();

    // False once the window's object is destroyed, so a window that went never holds up the GUI module.
    [[nodiscard]] bool isBusy() const;

protected:
    GUIWindow() = default;

    // One-time set-up (button listeners, endless animations). Overrides call the base first.
    virtual void FirstInitialize() {}
    // Fills the window from the current data and texts. Overrides call the base first.
    virtual void Initialize() {}

    [[nodiscard]] GUIModule* GuiModule() const;

    engine::Handle<GUIModule> m_GuiModule; // a core-scene module; may go before a window at the end of the run
    EventAggregator* m_EventAggregator = nullptr; // the application's hub; lives for the whole run
    bool m_FirstInitialized = false;
    bool m_Destroy = false;

private:
    void Construct(LocalizationModule* localizationModule, GUIModule* guiModule, EventAggregator* eventAggregator);
    void RunFirstInitialize();
};

} // namespace zentu
