#pragma once

#include "engine/object/Object.h"
#include "engine/serial/Asset.h"

#include <type_traits>

namespace engine::detail
{

// What a binding gives for one resolution. exact points to an instance of exactly the bound type (it was
// converted from a pointer of that type); object is the same instance as an engine object, when it is one, for
// resolution by run-time type id. A binding under a run-time type id has no exact pointer: resolution casts
// object (or asset, for an asset bound so) instead. When all are null, none says why.
struct Provided
{
    void* exact = nullptr;
    Object* object = nullptr;
    const char* none = nullptr;
    Asset* asset = nullptr;
};

// The instance as an engine object, or null when it is none.
template <typename T>
[[nodiscard]] Object* AsObjectOrNull(T* instance)
{
    if constexpr (std::is_base_of_v<Object, T>)
        return instance;
    else if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<Object*>(instance);
    else
        return nullptr;
}

// The instance a Provided holds, as a T; T is the type the binding was found under.
template <typename T>
[[nodiscard]] T* ProvidedAs(const Provided& provided)
{
    if (provided.exact != nullptr)
        return static_cast<T*>(provided.exact);
    if (provided.object != nullptr)
        return dynamic_cast<T*>(provided.object);
    if constexpr (std::is_polymorphic_v<T>)
    {
        if (provided.asset != nullptr)
            return dynamic_cast<T*>(provided.asset);
    }
    return nullptr;
}

} // namespace engine::detail
