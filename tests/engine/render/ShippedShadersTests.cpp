#include "engine/content/Resources.h"
#include "engine/render/RenderRegistration.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/time/Time.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

namespace
{

TEST(ShippedShaders, TheShadersTheGameLooksUpByNameExistWithTheirProperties)
{
    tests::CapturedLog log;
    engine::Resources resources(std::string(ZENTU_SOURCE_DIR) + "/content");
    engine::RegisterRenderAssets(resources);
    engine::Time time;
    engine::RenderSystem system(time, &resources);

    struct Expected
    {
        const char* name;
        const char* property; // a property the game sets or reads; empty for none
        const char* renderType;
    };
    const Expected shaders[] = {
        {"Zentu/Specular/LightMapped_Normal_HQ", "_Color", "Opaque"},
        {"Zentu/Specular/LightMapped_LQ", "_Color", "Opaque"},
        {"Zentu/Skin/AdditiveEmission", "_AdditiveEmmision", "Opaque"},
        {"Zentu/Unlit/Glow", "_Color", "Glow"},
        {"Zentu/Glow/SelectiveRender", "", "Glow"},
        {"Zentu/Glow/Blur", "_VRMultiplier", ""},
        {"Zentu/Glow/Composite", "_IntensityInner", ""},
        {"Zentu/ImageEffects/FishEye", "_Intensity_x", ""},
        {"Zentu/Skybox", "_Rotation", "Background"},
        {"Zentu/Unlit/Trail", "_Color", "Transparent"},
        {"Zentu/Unlit/Particle", "_Color", "Transparent"},
        {"UI/Default", "_Color", "Transparent"},
        {"UI/Greyscale", "_Color", "Transparent"},
    };
    for (const Expected& expected : shaders)
    {
        SCOPED_TRACE(expected.name);
        const auto shader = system.FindShader(expected.name);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->Tag("RenderType"), expected.renderType);
        if (*expected.property != '\0')
        {
            EXPECT_TRUE(shader->DefaultFloat(expected.property) || shader->DefaultColor(expected.property))
                << "the material of this shader knows " << expected.property;
        }
    }
    EXPECT_EQ(system.FindShader("Zentu/Glow/Composite")->passes, 2);
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
}

} // namespace
