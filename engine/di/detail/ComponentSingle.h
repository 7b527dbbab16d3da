#pragma once

#include "engine/di/detail/SingleSlot.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"

namespace engine::detail
{

// A single component the context adds to a given object at the first resolve; the object owns it.
template <typename Impl>
class ComponentSingle final : public SingleSlot
{
public:
    explicit ComponentSingle(GameObject& target)
        : object(target)
    {
    }

    void Clear() override
    {
        component = Handle<Impl>();
        made = false;
    }
    [[nodiscard]] bool OwnsSingle() const override { return false; }

    Handle<GameObject> object;
    Handle<Impl> component;
    bool made = false;
    bool making = false;
};

} // namespace engine::detail
