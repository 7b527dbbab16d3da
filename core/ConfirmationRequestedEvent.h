#pragma once

#include "core/EventMessage.h"

#include <functional>
#include <memory>
#include <string>

namespace zentu
{

// Published when a confirmation is asked for and no window can show it: whoever answers for the player (a tool, a
// test, an automated run) calls Confirm. Copies share one answer: the first Confirm on any copy presses the button,
// later ones do nothing.
class ConfirmationRequestedEvent final : public EventMessage
{
    ENGINE_TYPE(ConfirmationRequestedEvent)

public:
    ConfirmationRequestedEvent(std::string title, std::string text, std::string button, std::function<void()> clicked);

    [[nodiscard]] const std::string& title() const { return m_State->title; }
    [[nodiscard]] const std::string& text() const { return m_State->text; }
    [[nodiscard]] const std::string& button() const { return m_State->button; }
    [[nodiscard]] bool WasConfirmed() const { return m_State->confirmed; }

    void Confirm() const;

private:
    struct State
    {
        std::string title;
        std::string text;
        std::string button;
        std::function<void()> clicked;
        bool confirmed = false;
    };

    std::shared_ptr<State> m_State;
};

} // namespace zentu
