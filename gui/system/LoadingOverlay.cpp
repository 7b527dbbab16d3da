/*
 * Puts a title and a load percentage on the overlay's two labels. ShowOverlay comes first and
 * blanks the percentage, so the figure of an earlier load is gone until UpdateProgress writes a
 * new one.
 */
#include "gui/system/LoadingOverlay.h"

#include "gui/NumberFormatting.h"

#include "engine/base/Log.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/Label.h"

namespace zentu
{

void LoadingOverlay::DeclareFields(engine::FieldTable<LoadingOverlay>& fields)
{
    fields.AddBase<GUIOverlay>();
    fields.Add("m_MiddleText", &LoadingOverlay::m_MiddleText).Required();
    fields.Add("m_ProgressText", &LoadingOverlay::m_ProgressText).Required();
}

void LoadingOverlay::ShowOverlay(const std::string& title)
{
    Show();
    // A label that doesn't resolve is skipped; the overlay still shows without it.
    if (engine::Label* progress = m_ProgressText.Get())
        progress->SetText("");
    if (engine::Label* middle = m_MiddleText.Get())
        middle->SetText(title);
    ENGINE_LOG("#Loading# Show overlay \"", title, "\"");
}

void LoadingOverlay::UpdateProgress(float progress)
{
    if (engine::Label* text = m_ProgressText.Get())
        text->SetText(NumberFormatting::FormatPercent(progress));
}

} // namespace zentu
