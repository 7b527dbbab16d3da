#pragma once

#include "engine/base/Log.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include <exception>

namespace engine::detail
{

// Runs one life-cycle callback; an exception leaving it is logged with the component and callback named, and
// the engine goes on with the next component.
template <typename Call>
void Guarded(const Component& component, const char* callbackName, const Call& call)
{
    try
    {
        call();
    }
    catch (const std::exception& exception)
    {
        ENGINE_LOG_EXCEPTION(exception, component.TypeName(), ".", callbackName, " on '", component.Owner().Name(),
                             "'");
    }
    catch (...)
    {
        ENGINE_LOG_ERROR(component.TypeName(), ".", callbackName, " on '", component.Owner().Name(),
                         "' threw something that is not an exception");
    }
}

} // namespace engine::detail
