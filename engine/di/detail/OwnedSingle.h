#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/di/detail/SingleSlot.h"

#include <functional>
#include <memory>
#include <utility>

namespace engine
{
class Injector;
}

namespace engine::detail
{

// A single the context makes from a recipe at the first resolve and owns until its cache is cleared.
template <typename Impl>
class OwnedSingle final : public SingleSlot
{
public:
    using Recipe = std::function<std::unique_ptr<Impl>(Injector&)>;

    OwnedSingle(Recipe makeWith, TypeId makeSignature)
        : recipe(std::move(makeWith))
        , signature(makeSignature)
    {
    }

    void Clear() override { instance.reset(); }
    [[nodiscard]] bool OwnsSingle() const override { return true; }

    Recipe recipe;
    TypeId signature; // identifies the recipe's constructor parameters, to catch two bindings disagreeing
    std::unique_ptr<Impl> instance;
    bool making = false;
};

} // namespace engine::detail
