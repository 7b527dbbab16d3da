#pragma once

#include "engine/async/Signal.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <vector>

namespace engine
{

/// A control that runs its click listeners when the player clicks it (the pointer going down on it and coming up
/// over it) while it is interactable. Listeners run in the order added; one may remove itself or others, or add
/// new ones for the next click.
class Button : public Selectable, public IPointerClickHandler
{
    ENGINE_TYPE(Button)

public:
    using ClickHandle = Signal<>::Handle;

    ClickHandle AddClickListener(std::function<void()> listener);
    bool RemoveClickListener(ClickHandle handle);
    void RemoveAllClickListeners();
    [[nodiscard]] bool HasClickListeners() const { return m_OnClick.HasListeners(); }

    // A click as the player makes it: the listeners run when the button is interactable; false when not.
    bool Click();

    void OnPointerClick(const PointerEvent& event) override;

private:
    Signal<> m_OnClick{"Button click listener failed"};
    std::vector<ClickHandle> m_Listeners; // the ones added, so all can go at once
};

} // namespace engine
