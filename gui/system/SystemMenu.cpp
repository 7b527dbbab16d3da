/*
 * Turns core events into overlay and dialog changes. Construct stores the services, subscribes to
 * five events and shares the overlays through the parent container; OnStart then raises the
 * loading overlay, and progress is passed on only while that overlay is up. Failed downloads and
 * confirmation requests share one queue, m_Pending. ShowNextDialog takes one entry at a time from
 * it, and is tried at each new entry and again at every update.
 */
#include "gui/system/SystemMenu.h"

#include "gui/GUIModule.h"

#include "core/EndGameProcessed.h"
#include "core/EventAggregator.h"
#include "core/IStartUpState.h"
#include "core/LocalizationModule.h"
#include "core/MissionLoadingStarted.h"
#include "core/SceneEvents.h"
#include "core/server/DownloadError.h"

#include "engine/base/Log.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/ui/RichText.h"

#include <utility>

namespace zentu
{

namespace
{

// Searched for anywhere in the error text, not compared with the whole of it.
constexpr std::string_view UnknownError = "Unknown Error";

} // namespace

void SystemMenu::InjectDependencies(engine::Injector& injector)
{
    GUIMenu::InjectDependencies(injector);
    injector.Call(*this, &SystemMenu::Construct);
}

void SystemMenu::Construct(GUIModule& module, EventAggregator& eventAggregator,
                           LocalizationModule& localizationModule, GUIReference<LoadingOverlay> loadingOverlay,
                           GUIReference<SeamlessLoadingOverlay> seamlessLoadingOverlay,
                           GUIReference<ConfirmDialog> confirmDialog, IStartUpState* startUpState,
                           engine::Container& container)
{
    (void)module;
    m_LocalizationModule = &localizationModule;
    m_StartUpState = startUpState;
    // The references exist only from injection on, hence the optionals. The handlers and OnStart
    // dereference them without a check, so Construct has to run before any of those.
    m_LoadingOverlay.emplace(std::move(loadingOverlay));
    m_SeamlessLoadingOverlay.emplace(std::move(seamlessLoadingOverlay));
    m_ConfirmDialog.emplace(std::move(confirmDialog));
    // Subscriptions of an earlier Construct are released first, so that no event is handled twice.
    // The handlers capture this, which is why the menu itself holds their subscriptions.
    m_Subscriptions.Dispose();
    m_Subscriptions.Add(eventAggregator.GetEvent<MissionLoadingStarted>().Subscribe(
        [this](const MissionLoadingStarted& event) { OnMissionLoadingStarted(event.missionNumber); }));
    m_Subscriptions.Add(eventAggregator.GetEvent<EndGameProcessed>().Subscribe(
        [this](const EndGameProcessed&) { OnEndGameProcessed(); }));
    m_Subscriptions.Add(eventAggregator.GetEvent<DownloadError>().Subscribe(
        [this](const DownloadError& error) { OnDownloadError(error); }));
    m_Subscriptions.Add(eventAggregator.GetEvent<SceneLoadingStartedEvent>().Subscribe(
        [this](const SceneLoadingStartedEvent& event) { OnSceneLoadingStarted(event); }));
    m_Subscriptions.Add(eventAggregator.GetEvent<SceneLoadProgressEvent>().Subscribe(
        [this](const SceneLoadProgressEvent& event) { SceneLoadProgressChanged(event); }));
    // Comes last because it resolves the overlay references stored above.
    BindIntoCoreContext(container);
}

void SystemMenu::BindIntoCoreContext(engine::Container& container)
{
    // A reference in another scene would make a private copy of an overlay and show that one, while the real
    // overlay stayed up: every scene finds these instances instead.
    engine::Container* core = container.Parent();
    // With no parent container there is nowhere to share the instances; the menu goes on with its
    // own references.
    if (core == nullptr)
        return;
    if (LoadingOverlay* overlay = m_LoadingOverlay->Value())
        core->Bind<LoadingOverlay>().OnBehalfOf(container).ToInstance(*overlay);
    if (SeamlessLoadingOverlay* overlay = m_SeamlessLoadingOverlay->Value())
        core->Bind<SeamlessLoadingOverlay>().OnBehalfOf(container).ToInstance(*overlay);
    // The menu is bound even when one of the overlays didn't resolve.
    core->Bind<IConfirmationDialog>().OnBehalfOf(container).ToInstance(*this);
}

void SystemMenu::OnStart()
{
    GUIMenu::OnStart();
    const bool firstStartUp = m_StartUpState != nullptr && m_StartUpState->isFirstStartUp();
    if (LoadingOverlay* overlay = m_LoadingOverlay->Value())
        overlay->ShowOverlay(m_LocalizationModule->Localize(firstStartUp ? "ID_Loading" : "ID_LoadingMenu"));
}

void SystemMenu::OnUpdate(float deltaSeconds)
{
    (void)deltaSeconds;
    // Nothing calls back here when the dialog closes or the module turns idle, so the queue is
    // tried again at each update.
    ShowNextDialog();
}

void SystemMenu::OnMissionLoadingStarted(int missionNumber)
{
    if (LoadingOverlay* overlay = m_LoadingOverlay->Value())
        overlay->ShowOverlay(m_LocalizationModule->LocalizeFormat("ID_LoadingMissionX", {missionNumber}));
}

void SystemMenu::OnEndGameProcessed()
{
    if (SeamlessLoadingOverlay* overlay = m_SeamlessLoadingOverlay->Value())
        overlay->Hide();
}

void SystemMenu::OnDownloadError(const DownloadError& error)
{
    std::string text = error.error();
    // An error that contains the marker, such as "Unknown Error 5", is replaced as a whole by the
    // localized connection message.
    if (text.find(UnknownError) != std::string::npos)
        text = m_LocalizationModule->Localize("ID_UnableToConnectToServer");
    else
        text = engine::EscapeRichText(text); // the server's words, never read as markup
    // Copies share the request's retry.
    m_Pending.push_back(PendingDialog{m_LocalizationModule->Localize("ID_Error"), std::move(text),
                                      m_LocalizationModule->Localize("ID_Retry"), [error] { error.Retry(); }});
    // Tried at once, so that the dialog needn't wait for the next update. If it can't open yet,
    // the entry stays queued.
    ShowNextDialog();
}

void SystemMenu::ShowOneButton(OneButton dialog)
{
    m_Pending.push_back(PendingDialog{std::move(dialog.title), std::move(dialog.text), std::move(dialog.button),
                                      std::move(dialog.clicked)});
    ShowNextDialog();
}

// Each early return leaves the queue as it is, so an entry that can't be shown now keeps its place
// for the next try.
void SystemMenu::ShowNextDialog()
{
    if (m_Pending.empty())
        return;
    GUIModule* module = GuiModule();
    if (module == nullptr || !module->isInIdleState())
        return;
    ConfirmDialog* dialog = m_ConfirmDialog->Value();
    if (dialog == nullptr || dialog->isBusy())
        return;
    // A dialog that isn't busy can still be among the visible ones; what it shows now then has to
    // stay until it closes.
    const std::vector<GUIDialog*> open = module->VisibleDialogs();
    if (std::find(open.begin(), open.end(), dialog) != open.end())
        return;
    // The entry leaves the queue before ShowDialog, so a call that comes back here from the dialog
    // can't show it a second time, and PendingDialogs() no longer counts it.
    PendingDialog next = std::move(m_Pending.front());
    m_Pending.pop_front();
    // The lambda keeps its own copy, because next is gone by the time the player answers. The bool
    // is ignored, as there is just one button to press, and an empty callback is allowed.
    std::function<void()> clicked = std::move(next.clicked);
    dialog->ShowDialog(ConfirmDialog::ConfirmData::CreateOneButtonDialog(
        std::move(next.title), std::move(next.text),
        [clicked](bool) {
            if (clicked)
                clicked();
        },
        std::move(next.button)));
}

void SystemMenu::OnSceneLoadingStarted(const SceneLoadingStartedEvent& event)
{
    // A fallback for a game scene that starts loading with no overlay up, for example "GameScene2"
    // without a MissionLoadingStarted before it. Other scenes are left alone, and an overlay that
    // is already up keeps its title.
    if (LoadingOverlayUp() || event.sceneName.find("GameScene") == std::string::npos)
        return;
    ENGINE_LOG_ERROR("#Loading# Shouldn't be called here. ", event.sceneName);
    if (LoadingOverlay* overlay = m_LoadingOverlay->Value())
        overlay->ShowOverlay(m_LocalizationModule->LocalizeFormat("ID_LoadingX", {event.sceneName}));
}

void SystemMenu::SceneLoadProgressChanged(const SceneLoadProgressEvent& event)
{
    // Progress of a load that the overlay doesn't cover is dropped instead of being written to a
    // hidden label.
    if (!LoadingOverlayUp())
        return;
    if (LoadingOverlay* overlay = m_LoadingOverlay->Value())
        overlay->UpdateProgress(event.progress);
}

bool SystemMenu::LoadingOverlayUp()
{
    // Asks the overlay itself rather than keeping a flag, so a hide done elsewhere is noticed too.
    // A missing overlay counts as down.
    const LoadingOverlay* overlay = m_LoadingOverlay->Value();
    return overlay != nullptr && overlay->IsActiveAndEnabled();
}

} // namespace zentu
