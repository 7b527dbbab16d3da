#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Object.h"
#include "engine/serial/Asset.h"

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::detail
{

// An instance a transient binding made, owned until someone takes it: the context that resolved it (for an X& or
// X* parameter) or whoever asked for it by std::unique_ptr (Create, a std::unique_ptr<X> parameter).
class OwnedInstance
{
public:
    virtual ~OwnedInstance() = default;
    // Gives ownership up without destroying the instance: its new owner holds it by another pointer.
    virtual void Release() = 0;
};

template <typename Impl>
class OwnedOf final : public OwnedInstance
{
public:
    explicit OwnedOf(std::unique_ptr<Impl> made)
        : instance(std::move(made))
    {
    }
    void Release() override { static_cast<void>(instance.release()); }

    std::unique_ptr<Impl> instance;
};

// What Create hands the making of one instance beyond the bindings: each is used for a parameter of exactly its
// type, before anything bound. A const argument serves only const parameters.
struct ExtraArgument
{
    TypeId type = nullptr;
    void* pointer = nullptr;
    bool isConst = false;
};
using ExtraArguments = std::vector<ExtraArgument>;

// What a binding gives for one resolution. exact points to an instance of exactly the bound type (it was
// converted from a pointer of that type); object is the same instance as an engine object, when it is one, for
// resolution by run-time type id. A binding under a run-time type id has no exact pointer: resolution casts
// object (or asset, for an asset bound so) instead. When all are null, none says why. A transient binding hands
// over the instance it made in owned.
struct Provided
{
    void* exact = nullptr;
    Object* object = nullptr;
    const char* none = nullptr;
    Asset* asset = nullptr;
    std::unique_ptr<OwnedInstance> owned = nullptr;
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
