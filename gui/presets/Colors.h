#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/math/Color.h"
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

// The game's named colours, authored once in "Definitions/Presets/Colors"; a new asset holds the defaults written
// here. The menu's palette loads it at its first use and every screen reads its colours through that palette.
// Shared and read-only at run time.
class Colors final : public engine::Asset
{
    ENGINE_TYPE(Colors)

public:
    static constexpr std::string_view Path = "Definitions/Presets/Colors";

    engine::Color32 azure{63, 255, 252, 255};
    engine::Color32 azureGlow{141, 255, 248, 255};
    engine::Color32 azureHidden{63, 255, 252, 0};
    engine::Color32 azureGlowHidden{141, 255, 248, 0};
    engine::Color32 white{255, 255, 255, 255};
    engine::Color32 white176{255, 255, 255, 176};
    engine::Color32 whiteHalf{255, 255, 255, 128};
    engine::Color32 transparent{255, 255, 255, 0};
    engine::Color32 black32{0, 0, 0, 32};
    engine::Color32 orange{255, 195, 58, 255};
    engine::Color32 red{208, 39, 50, 255};
    engine::Color32 defeatRed{255, 70, 102, 255};
    engine::Color32 green{115, 226, 137, 255};
    engine::Color32 greenUpgrade{49, 236, 108, 255};
    engine::Color32 yellow{243, 185, 36, 255};
    engine::Color32 blue{24, 113, 232, 255};
    engine::Color32 loadingBlue{24, 113, 232, 255}; // the same as blue, yet its own colour
    engine::Color32 gold{253, 232, 3, 255};
    engine::Color32 headshot{62, 243, 255, 255};
    engine::Color32 critical{255, 210, 44, 255};
    engine::Color32 healtbarRed{255, 0, 0, 200};
    engine::Color32 healtbarGreen{68, 253, 137, 255};
    engine::Color32 electricBlue{43, 188, 255, 255};
    engine::Color32 kineticRed{243, 102, 119, 255};
    engine::Color32 magneticPurple{168, 138, 255, 255};
    engine::Color32 nuclearYellow{243, 219, 50, 255};
    engine::Color32 toxicGreen{118, 229, 124, 255};
    engine::Color32 ironGrade{157, 166, 179, 255};
    engine::Color32 bronzeGrade{222, 170, 84, 255};
    engine::Color32 silverGrade{198, 225, 233, 255};
    engine::Color32 goldGrade{255, 214, 70, 255};
    engine::Color32 platinumGrade{64, 212, 255, 255};

    static void DeclareFields(engine::FieldTable<Colors>& fields);

    // The shipped preset; when it cannot be loaded (the load logs why), a new one with the defaults, so that the
    // screens still have their colours.
    [[nodiscard]] static std::shared_ptr<const Colors> Load(engine::Resources& resources);
};

} // namespace zentu::DataPresets
