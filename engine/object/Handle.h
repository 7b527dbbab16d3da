#pragma once

#include "engine/object/Object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

namespace engine
{

/// A weak reference to an engine object (or to an interface one implements). Get() gives the target while it
/// lives and null once it has been destroyed or its scene unloaded; check it on every use.
/// Two handles are equal when they name the same object, also after it is gone, so handles serve as map keys.
template <typename T>
class Handle
{
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    explicit Handle(T* target)
    {
        if (target == nullptr)
            return;
        const Object* object = nullptr;
        if constexpr (std::is_base_of_v<Object, T>)
            object = target;
        else
            object = dynamic_cast<const Object*>(target);
        if (object == nullptr || !object->IsAlive())
            return;
        m_Target = target;
        m_Life = object->LifeToken();
    }
    explicit Handle(T& target)
        : Handle(&target)
    {
    }

    template <typename U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : m_Target(other.m_Target)
        , m_Life(other.m_Life)
    {
    }

    [[nodiscard]] T* Get() const { return m_Life && m_Life->alive ? m_Target : nullptr; }
    [[nodiscard]] T* operator->() const { return Get(); }
    [[nodiscard]] explicit operator bool() const { return Get() != nullptr; }

    // True when the handle named an object that no longer lives; false for an empty handle.
    [[nodiscard]] bool IsDestroyed() const { return m_Life && !m_Life->alive; }
    [[nodiscard]] bool IsEmpty() const { return !m_Life; }

    template <typename U>
    [[nodiscard]] bool operator==(const Handle<U>& other) const
    {
        return m_Life == other.m_Life;
    }

    [[nodiscard]] std::size_t Hash() const { return std::hash<const void*>{}(m_Life.get()); }

private:
    template <typename U>
    friend class Handle;

    T* m_Target = nullptr;
    std::shared_ptr<detail::LifeToken> m_Life;
};

} // namespace engine

template <typename T>
struct std::hash<engine::Handle<T>>
{
    std::size_t operator()(const engine::Handle<T>& handle) const noexcept { return handle.Hash(); }
};
