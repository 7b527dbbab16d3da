#pragma once

#include "engine/object/Component.h"
#include "engine/object/ComponentEvents.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/object/detail/Guarded.h"

#include <cstddef>

namespace engine::detail
{

// Delivers one event callback to the components of one object that take it: a look at the object's mask first,
// so an object whose components take none of it costs one test.
class EventDelivery final
{
public:
    [[nodiscard]] static bool Takes(const GameObject& object, EventCallback callback)
    {
        return (object.m_EventCallbacks & EventBit(callback)) != 0;
    }

    template <typename Call>
    static std::size_t ToObject(GameObject& object, EventCallback callback, const char* callbackName,
                                const Call& call)
    {
        if (!Takes(object, callback))
            return 0;
        const EventCallbackMask bit = EventBit(callback);
        const Handle<GameObject> alive(object);
        std::size_t reached = 0;
        // The components it has now; one added by a callback meanwhile waits for the next event.
        const std::size_t count = object.ComponentCount();
        for (std::size_t i = 0; i < count && i < object.ComponentCount(); ++i)
        {
            Component& component = object.ComponentAt(i);
            if ((component.m_EventCallbacks & bit) == 0 || !component.m_EnabledDelivered)
                continue;
            ++reached;
            Guarded(component, callbackName, [&] { call(component); });
            if (!alive)
                break;
        }
        return reached;
    }

    static void ChildrenChanged(GameObject& parent, ChildrenChange::Kind kind, Transform& child)
    {
        const ChildrenChange change{kind, &child};
        ToObject(parent, EventCallback::ChildrenChanged, "OnChildrenChanged",
                 [&change](Component& component) { component.OnChildrenChanged(change); });
    }
};

} // namespace engine::detail
