#pragma once

#include "core/EventAggregator.h"

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"

namespace zentu
{

// The project-wide owner of the one event hub. The project installer adds it to the project object, which
// survives every scene change, and binds it and its hub for every context.
class Core final : public engine::Component
{
    ENGINE_TYPE(Core)

public:
    EventAggregator eventAggregator; // made with Core; the hub of the whole application
};

} // namespace zentu
