#pragma once

#include "gui/GUIWindow.h"

namespace engine
{
class Canvas;
class CanvasGroup;
} // namespace engine

namespace zentu
{

// A layer with its own canvas (a loading overlay), shown and hidden directly by its owner, never through the GUI
// module.
class GUIOverlay : public GUIWindow
{
    ENGINE_TYPE(GUIOverlay)

public:
    engine::Handle<engine::Canvas> m_Canvas; // required: the overlay's own canvas
    engine::Handle<engine::CanvasGroup> m_CanvasGroup; // required: the group of its content

    static void DeclareFields(engine::FieldTable<GUIOverlay>& fields);

    // Covers the display in this very frame: activates the object, enables the canvas and makes the group
    // opaque, without any animation.
    void InstantShow();
};

} // namespace zentu
