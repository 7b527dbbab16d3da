#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/math/Gradient.h"
#include "engine/serial/Asset.h"

#include <memory>
#include <string_view>

namespace engine
{
class Resources;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu::DataPresets
{

// The game's named colour gradients, authored in "Definitions/Presets/Gradients". The menu's palette loads it with
// the colour preset. Shared and read-only at run time.
class Gradients final : public engine::Asset
{
    ENGINE_TYPE(Gradients)

public:
    static constexpr std::string_view Path = "Definitions/Presets/Gradients";

    // The trail of the bullets aliens shoot, from head to tail; authored only (a new asset's is plain white).
    engine::Gradient alienBulletGradient;

    static void DeclareFields(engine::FieldTable<Gradients>& fields);

    // The shipped preset; when it cannot be loaded (the load logs why), a new one, whose gradients are plain white.
    [[nodiscard]] static std::shared_ptr<const Gradients> Load(engine::Resources& resources);
};

} // namespace zentu::DataPresets
