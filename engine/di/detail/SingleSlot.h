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
};

} // namespace engine::detail
