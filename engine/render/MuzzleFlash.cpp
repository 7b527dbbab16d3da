/*
 * Shows and hides a weapon's flash by switching renderers on and off. Show starts a countdown of
 * rendered frames, AfterFrame runs it down, and disabling the component clears it.
 */
#include "engine/render/MuzzleFlash.h"

#include "engine/object/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/serial/FieldTable.h"

#include <vector>

namespace engine
{

void MuzzleFlash::DeclareFields(FieldTable<MuzzleFlash>& fields)
{
    fields.Add("flashFrames", &MuzzleFlash::flashFrames).AtLeast(1);
}

void MuzzleFlash::OnCreated()
{
    SetVisible(false);
}

void MuzzleFlash::OnEnabled()
{
    // A flash cut short by its object going inactive does not come back with it.
    if (m_FramesLeft == 0)
        SetVisible(false);
    if (RenderSystem* system = RenderSystem::Of(*this))
        system->AddMuzzleFlash(*this);
}

void MuzzleFlash::OnDisabled()
{
    m_FramesLeft = 0;
    if (RenderSystem* system = RenderSystem::Of(*this))
        system->RemoveMuzzleFlash(*this);
}

void MuzzleFlash::Show()
{
    ++m_ShowCount;
    // At least 1, because AfterFrame ignores a count of 0 and the flash would stay visible.
    m_FramesLeft = flashFrames < 1 ? 1 : flashFrames;
    SetVisible(true);
}

void MuzzleFlash::AfterFrame()
{
    if (m_FramesLeft <= 0)
        return;
    // With flashFrames at 2, the first call leaves 1 and the flash stays; the second reaches 0 and
    // hides it.
    if (--m_FramesLeft == 0)
        SetVisible(false);
}

void MuzzleFlash::SetVisible(bool visible)
{
    std::vector<Renderer*> renderers;
    Owner().GetComponentsInChildren(renderers, true);
    for (Renderer* renderer : renderers)
        renderer->SetEnabled(visible);
}

} // namespace engine
