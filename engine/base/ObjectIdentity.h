#pragma once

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

/// What the modules below the object model know of an engine object: a run-unique id, its short type name and the
/// life token that handles and the work it started watch. Every engine Object is one; the async module keys a
/// task's ownership on it without knowing objects.
class ObjectIdentity
{
public:
    ObjectIdentity();
    virtual ~ObjectIdentity();
    ObjectIdentity(const ObjectIdentity&) = delete;
    ObjectIdentity& operator=(const ObjectIdentity&) = delete;

    // Unique for the run, never reused.
    [[nodiscard]] std::uint64_t InstanceId() const { return m_InstanceId; }
    // The short class name (see ENGINE_TYPE).
    [[nodiscard]] virtual std::string_view TypeName() const = 0;
    // False once the engine has destroyed it (the memory may still be there for a moment).
    [[nodiscard]] bool IsAlive() const { return m_Life->alive; }

    [[nodiscard]] const std::shared_ptr<detail::LifeToken>& LifeToken() const { return m_Life; }

private:
    std::shared_ptr<detail::LifeToken> m_Life;
    std::uint64_t m_InstanceId;
};

} // namespace engine
