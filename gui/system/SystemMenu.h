#pragma once

#include "gui/GUIMenu.h"
#include "gui/GUIReference.h"
#include "gui/system/ConfirmDialog.h"
#include "gui/system/LoadingOverlay.h"
#include "gui/system/SeamlessLoadingOverlay.h"

#include "core/IConfirmationDialog.h"

#include "engine/async/Subscription.h"
#include "engine/base/TypeInfo.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace engine
{
class Container;
}

namespace zentu
{

class DownloadError;
class EventAggregator;
class IStartUpState;
class LocalizationModule;
class SceneLoadingStartedEvent;
class SceneLoadProgressEvent;

// The menu of the system-menu scene, which stays loaded for the whole run: it owns the loading overlays and the
// confirm dialog in its role of retry dialog. Every failed server request reaches the player through it, one
// dialog at a time in the order they failed; it also serves the core's IConfirmationDialog the same way. Binds its
// two overlays and itself (as IConfirmationDialog) into the core scene's context, so every scene finds the one
// instance.
class SystemMenu final : public GUIMenu, public IConfirmationDialog
{
    ENGINE_TYPE(SystemMenu)

public:
    void InjectDependencies(engine::Injector& injector) override;

    // The menu's start, then the loading overlay with the start-up title: "ID_Loading" on the first start-up on this
    // device, else "ID_LoadingMenu" (also when no launcher answers).
    void OnStart() override;
    // Shows the next waiting dialog once the GUI module is idle and the dialog is not open.
    void OnUpdate(float deltaSeconds) override;

    // A confirmation the core asks for; waits its turn behind the dialogs before it.
    void ShowOneButton(OneButton dialog) override;

    // The loading overlay titled for the mission, "ID_LoadingMissionX" with its number.
    void OnMissionLoadingStarted(int missionNumber);
    // The mission's end has been processed: the seamless overlay goes.
    void OnEndGameProcessed();
    void OnDownloadError(const DownloadError& error);
    void OnSceneLoadingStarted(const SceneLoadingStartedEvent& event);
    void SceneLoadProgressChanged(const SceneLoadProgressEvent& event);

    // Dialogs waiting for the one open to be answered (the one shown not counted).
    [[nodiscard]] std::size_t PendingDialogs() const { return m_Pending.size(); }

private:
    struct PendingDialog
    {
        std::string title;
        std::string text;
        std::string button;
        std::function<void()> clicked;
    };

    void Construct(GUIModule& module, EventAggregator& eventAggregator, LocalizationModule& localizationModule,
                   GUIReference<LoadingOverlay> loadingOverlay,
                   GUIReference<SeamlessLoadingOverlay> seamlessLoadingOverlay,
                   GUIReference<ConfirmDialog> confirmDialog, IStartUpState* startUpState,
                   engine::Container& container);
    void BindIntoCoreContext(engine::Container& container);
    void ShowNextDialog();
    [[nodiscard]] bool LoadingOverlayUp();

    LocalizationModule* m_LocalizationModule = nullptr; // a core-scene module, for the whole run
    const IStartUpState* m_StartUpState = nullptr; // the core scene's launcher, for the whole run; none in some tests
    std::optional<GUIReference<LoadingOverlay>> m_LoadingOverlay;
    std::optional<GUIReference<SeamlessLoadingOverlay>> m_SeamlessLoadingOverlay;
    std::optional<GUIReference<ConfirmDialog>> m_ConfirmDialog;
    std::deque<PendingDialog> m_Pending; // oldest first
    engine::CompositeSubscription m_Subscriptions;
};

} // namespace zentu
