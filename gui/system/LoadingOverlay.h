#pragma once

#include "gui/GUIOverlay.h"

#include "engine/object/Handle.h"

#include <string>

namespace engine
{
class Label;
}

namespace zentu
{

// The overlay that covers the display while scenes load, with a title and the progress of the load; the system
// menu shows it, whoever finishes a load hides it. One per run, in the system-menu scene, bound in the core
// scene's context so every scene finds that one. Its hints and headings come with the menus.
class LoadingOverlay : public GUIOverlay
{
    ENGINE_TYPE(LoadingOverlay)

public:
    engine::Handle<engine::Label> m_MiddleText; // the title
    engine::Handle<engine::Label> m_ProgressText;

    static void DeclareFields(engine::FieldTable<LoadingOverlay>& fields);

    // Shows the overlay through its animator with the title (localized already) and no progress yet.
    void ShowOverlay(const std::string& title);
    // The progress of the load, 0 to 1, as a percentage with at most one decimal.
    void UpdateProgress(float progress);
};

} // namespace zentu
