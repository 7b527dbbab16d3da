#include "gui/animators/GUIAnimatorNone.h"

#include "engine/async/Awaitables.h"
#include "engine/object/GameObject.h"

#include <utility>

namespace zentu
{

void GUIAnimatorNone::OnDisabled()
{
    // The routine stops with the component; a flag left set would hold up every later change of the GUI module.
    m_IsBusy = false;
}

void GUIAnimatorNone::AnimateShow()
{
    Owner().SetActive(true);
    Restart(EndShow());
}

void GUIAnimatorNone::AnimateHide()
{
    // No routine could clear the flag on an inactive object, so nothing starts there.
    if (!Owner().ActiveInHierarchy())
        return;
    Restart(EndHide());
}

void GUIAnimatorNone::Restart(engine::Routine routine)
{
    StopRoutine(m_Routine);
    if (!Owner().ActiveInHierarchy())
        return;
    m_IsBusy = true;
    m_Routine = StartRoutine(std::move(routine));
}

engine::Routine GUIAnimatorNone::EndShow()
{
    co_await engine::EndOfFrame();
    m_IsBusy = false;
}

engine::Routine GUIAnimatorNone::EndHide()
{
    co_await engine::EndOfFrame();
    m_IsBusy = false;
    Owner().SetActive(false);
}

} // namespace zentu
