#pragma once

#include "engine/base/TypeInfo.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace engine
{

namespace detail
{
// Shared between an object and every handle to it; outlives the object so handles can tell it is gone.
struct LifeToken
{
    bool alive = true;
    bool ownsTasks = false; // a task it started may still be waiting (see Task)
};
} // namespace detail

/// Base of everything that lives in a scene: game objects and their components.
/// Identity is the object itself; handles (Handle<T>) refer to it weakly and read empty once it is destroyed.
class Object
{
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the run, never reused.
    [[nodiscard]] std::uint64_t InstanceId() const { return m_InstanceId; }
    // The short class name (see ENGINE_TYPE).
    [[nodiscard]] virtual std::string_view TypeName() const { return "Object"; }
    [[nodiscard]] virtual TypeId GetTypeId() const { return TypeIdOf<Object>(); }
    // False once the engine has destroyed it (the memory may still be there for a moment).
    [[nodiscard]] bool IsAlive() const { return m_Life->alive; }

    [[nodiscard]] const std::shared_ptr<detail::LifeToken>& LifeToken() const { return m_Life; }

private:
    std::shared_ptr<detail::LifeToken> m_Life;
    std::uint64_t m_InstanceId;
};

} // namespace engine
