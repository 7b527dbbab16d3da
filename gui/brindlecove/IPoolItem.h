#pragma once

namespace engine
{
class Transform;
}

namespace zentu::Brindlecove
{

// An item a Pool recycles: Initialise when it is handed out, OnDestroy when it is taken back (or the pool ends).
class IPoolItem
{
public:
    virtual ~IPoolItem() = default;

    // The transform the pool keeps the item under; null when it has none (any more).
    [[nodiscard]] virtual engine::Transform* Transform() const = 0;
    virtual void Initialise() = 0;
    virtual void OnDestroy() = 0;
};

} // namespace zentu::Brindlecove
