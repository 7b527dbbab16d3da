#pragma once

namespace engine::detail
{

// The place where a context keeps one single it makes; the bindings that share the single refer to it.
class SingleSlot
{
public:
    virtual ~SingleSlot() = default;
    // Forgets the single (destroying it when the context owns it), so the next resolve makes it again.
    virtual void Clear() = 0;
    // Whether the context owns the single (one it made), rather than an object owning it (a component it added).
    [[nodiscard]] virtual bool OwnsSingle() const = 0;
};

} // namespace engine::detail
