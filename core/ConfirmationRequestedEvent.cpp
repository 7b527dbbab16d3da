/*
 * Moves the confirmation's texts and callback into one shared state, which Confirm can change
 * although it is const.
 */
#include "core/ConfirmationRequestedEvent.h"

#include <utility>

namespace zentu
{

ConfirmationRequestedEvent::ConfirmationRequestedEvent(std::string title, std::string text, std::string button,
                                                       std::function<void()> clicked)
    : m_State(std::make_shared<State>())
{
    m_State->title = std::move(title);
    m_State->text = std::move(text);
    m_State->button = std::move(button);
    m_State->clicked = std::move(clicked);
}

void ConfirmationRequestedEvent::Confirm() const
{
    if (m_State->confirmed)
        return;
    // Set before the callback runs, so a callback that calls Confirm again returns at once instead
    // of recursing.
    m_State->confirmed = true;
    if (m_State->clicked)
        m_State->clicked();
}

} // namespace zentu
