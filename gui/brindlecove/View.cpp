/*
 * Shows and hides a view by switching its whole object on or off.
 */
#include "gui/brindlecove/View.h"

#include "engine/object/GameObject.h"

namespace zentu::Brindlecove
{

void View::Show()
{
    Owner().SetActive(true);
}

void View::Hide()
{
    Owner().SetActive(false);
}

} // namespace zentu::Brindlecove
