#pragma once

#include "engine/base/ObjectIdentity.h"
#include "engine/base/TypeInfo.h"

#include <string_view>

namespace engine
{

/// Base of everything that lives in a scene: game objects and their components.
/// Identity is the object itself; handles (Handle<T>) refer to it weakly and read empty once it is destroyed.
class Object : public ObjectIdentity
{
public:
    Object() = default;
    ~Object() override;

    // The short class name (see ENGINE_TYPE).
    [[nodiscard]] std::string_view TypeName() const override { return "Object"; }
    [[nodiscard]] virtual TypeId GetTypeId() const { return TypeIdOf<Object>(); }
};

} // namespace engine
