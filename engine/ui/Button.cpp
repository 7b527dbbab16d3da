/*
 * Keeps click listeners in a signal, with a list of their handles beside it, and runs them from a
 * pointer click or a direct Click call while the button is interactable.
 */
#include "engine/ui/Button.h"

#include <algorithm>
#include <utility>

namespace engine
{

Button::ClickHandle Button::AddClickListener(std::function<void()> listener)
{
    const ClickHandle handle = m_OnClick.Add(std::move(listener));
    if (handle.IsValid())
        m_Listeners.push_back(handle);
    return handle;
}

bool Button::RemoveClickListener(ClickHandle handle)
{
    std::erase(m_Listeners, handle);
    return m_OnClick.Remove(handle);
}

void Button::RemoveAllClickListeners()
{
    const std::vector<ClickHandle> listeners = std::move(m_Listeners);
    // A moved-from vector may still hold elements, so it is emptied explicitly.
    m_Listeners.clear();
    for (const ClickHandle& handle : listeners)
        m_OnClick.Remove(handle);
}

bool Button::Click()
{
    if (!IsInteractable())
        return false;
    m_OnClick.Invoke();
    return true;
}

void Button::OnPointerClick(const PointerEvent& event)
{
    (void)event;
    (void)Click();
}

} // namespace engine
