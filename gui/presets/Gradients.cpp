/*
 * Registers the gradient preset's field and loads the preset, falling back to a default-built one.
 */
#include "gui/presets/Gradients.h"

#include "engine/base/Log.h"
#include "engine/content/Resources.h"
#include "engine/serial/FieldTable.h"

namespace zentu::DataPresets
{

void Gradients::DeclareFields(engine::FieldTable<Gradients>& fields)
{
    fields.Add("alienBulletGradient", &Gradients::alienBulletGradient);
}

// Never returns null, so callers need no check; a failed load costs a warning and a new object on
// each call.
std::shared_ptr<const Gradients> Gradients::Load(engine::Resources& resources)
{
    if (std::shared_ptr<const Gradients> gradients = resources.Load<Gradients>(Path))
        return gradients;
    ENGINE_LOG_WARNING("The gradient preset '", Path, "' cannot be used: plain white gradients stand in");
    return std::make_shared<const Gradients>();
}

} // namespace zentu::DataPresets
