/*
 * Connects a feedback component to its button and takes the connection down again. Clicks come
 * through a listener on the button, changes of the interactable state through a task that polls it
 * each frame.
 */
#include "gui/buttons/ButtonHooks.h"

#include "engine/async/ValueWatch.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"

#include <utility>

namespace zentu
{

void ButtonHooks::Connect(engine::Component& owner, engine::Handle<engine::Button>& button, bool useOnClick,
                          bool useOnDisable, std::function<void()> clicked,
                          std::function<void(bool interactable)> interactableChanged)
{
    // The handle is the caller's own field, so a button found here stays set for later calls.
    if (button.IsEmpty())
        button = engine::Handle<engine::Button>(owner.Owner().GetComponent<engine::Button>());
    engine::Button* target = button.Get();
    if (target == nullptr)
        return;
    if (useOnClick)
    {
        // Disconnect needs the very button that holds the listener, even if the caller's field has
        // changed since.
        m_Button = button;
        m_ClickListener = target->AddClickListener(std::move(clicked));
        m_ConnectedOnClick = true;
    }
    if (useOnDisable && owner.GetScene() != nullptr)
    {
        m_DisableDisposable = engine::WatchEveryFrame(
            owner.GetScene()->GetWorld().Tasks(),
            [handle = button] {
                const engine::Button* watched = handle.Get();
                // A button that is gone counts as interactable, so a disabled look is taken back
                // and not kept.
                return watched == nullptr || watched->Interactable();
            },
            std::move(interactableChanged));
    }
}

void ButtonHooks::Disconnect()
{
    if (m_ConnectedOnClick)
    {
        if (engine::Button* button = m_Button.Get())
            button->RemoveClickListener(m_ClickListener);
        m_ConnectedOnClick = false;
    }
    m_DisableDisposable.Dispose();
}

} // namespace zentu
