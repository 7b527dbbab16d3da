#pragma once

#include "engine/di/InjectContext.h"

#include <functional>
#include <utility>

namespace engine::detail
{

// A factory family's factory as a context keeps it, whatever the family's seed type.
class FamilyFactory
{
public:
    virtual ~FamilyFactory() = default;
};

template <typename Seed>
class TypedFamilyFactory final : public FamilyFactory
{
public:
    using Make = std::function<Seed(const InjectContext&)>;

    explicit TypedFamilyFactory(Make factory)
        : make(std::move(factory))
    {
    }

    Make make;
};

} // namespace engine::detail
