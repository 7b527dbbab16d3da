/*
 * Registers a light with its render system when enabled and removes it when disabled; where no
 * system is found, both steps do nothing.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderSystem.h"
#include "engine/serial/FieldTable.h"

namespace engine
{

void Light::DeclareFields(FieldTable<Light>& fields)
{
    fields.Add("color", &Light::color);
    fields.Add("intensity", &Light::intensity).AtLeast(0.0f);
}

void Light::OnEnabled()
{
    if (RenderSystem* system = RenderSystem::Of(*this))
        system->AddLight(*this);
}

void Light::OnDisabled()
{
    if (RenderSystem* system = RenderSystem::Of(*this))
        system->RemoveLight(*this);
}

} // namespace engine
