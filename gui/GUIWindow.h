#pragma once

#include "engine/object/Component.h"

namespace zentu
{

// The base of every window of a menu (screens, dialogs, widgets and overlays). What a window is, how it shows and
// hides and how the GUI module drives it comes with the window model; for now it is the kind other parts find a
// window by: the diagnostics name the window a control belongs to.
class GUIWindow : public engine::Component
{
    ENGINE_TYPE(GUIWindow)
};

} // namespace zentu
