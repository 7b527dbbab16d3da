#pragma once

#include "engine/async/Subscription.h"
#include "engine/object/Handle.h"
#include "engine/ui/Button.h"

#include <functional>

namespace engine
{
class Component;
}

namespace zentu
{

// What a button's feedback listens to while it is enabled: the button's clicks, and every change of whether the
// button is interactable (watched each frame; the first answer counts as a change). Connect on enabling, Disconnect
// on disabling.
class ButtonHooks final
{
public:
    // A feedback component with the usual fields (m_Button, m_UseOnClick, m_UseOnDisable) and handlers
    // (OnButtonClick, OnButtonDisable).
    template <typename Feedback>
    void Connect(Feedback& feedback)
    {
        Connect(feedback, feedback.m_Button, feedback.m_UseOnClick, feedback.m_UseOnDisable,
                [&feedback] { feedback.OnButtonClick(); },
                [&feedback](bool interactable) { feedback.OnButtonDisable(interactable); });
    }

    // button: when empty, set to the button on owner's object; with none there nothing is connected. A hook that is
    // not used is not connected.
    void Connect(engine::Component& owner, engine::Handle<engine::Button>& button, bool useOnClick, bool useOnDisable,
                 std::function<void()> clicked, std::function<void(bool interactable)> interactableChanged);
    // Ends both; nothing happens when nothing is connected.
    void Disconnect();

private:
    engine::Handle<engine::Button> m_Button; // the one the click listener went to
    bool m_ConnectedOnClick = false;
    engine::Button::ClickHandle m_ClickListener;
    engine::Subscription m_DisableDisposable;
};

} // namespace zentu
