/*
 * Checks the content directory in the source tree against the names that code looks up, so a
 * renamed shader, material or property fails here. Each test opens the directory as Resources and
 * registers the render asset types before loading anything. The first goes by shader name through
 * the RenderSystem; the second walks the stored asset names, loads each material and follows it to
 * its shader. Log output is captured from the start, and both tests end by requiring that no
 * warning was logged.
 */
#include "engine/content/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/RenderRegistration.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/time/Time.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace
{

TEST(ShippedShaders, TheShadersTheGameLooksUpByNameExistWithTheirProperties)
{
    tests::CapturedLog log;
    engine::Resources resources(std::string(ZENTU_SOURCE_DIR) + "/content");
    engine::RegisterRenderAssets(resources);
    engine::Time time;
    // The system is built directly from a clock and the resources, with no scene or runtime, since
    // only its shader lookup is used here.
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
            // A property counts as known when the shader has a default of either kind, since the
            // table does not say whether it is a number or a colour.
            EXPECT_TRUE(shader->DefaultFloat(expected.property) || shader->DefaultColor(expected.property))
                << "the material of this shader knows " << expected.property;
        }
    }
    // The loop has already asserted that this name resolves, so the result is used without another
    // null check.
    EXPECT_EQ(system.FindShader("Zentu/Glow/Composite")->passes, 2);
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
}

TEST(ShippedMaterials, EveryMaterialFindsItsShaderAndEachAlienTintIsItsOwn)
{
    tests::CapturedLog log;
    engine::Resources resources(std::string(ZENTU_SOURCE_DIR) + "/content");
    engine::RegisterRenderAssets(resources);

    int materials = 0;
    for (const std::string& name : resources.Names())
    {
        if (!name.starts_with("Materials/"))
            continue;
        SCOPED_TRACE(name);
        ++materials;
        const auto material = resources.Load<engine::Material>(name);
        ASSERT_NE(material, nullptr);
        EXPECT_NE(material->GetShader(), nullptr) << "drawn with no shader";
    }
    // The count keeps the loop above from passing without having checked anything, as it would if
    // the prefix matched no names.
    EXPECT_GE(materials, 8);

    // The skin's hit blink lifts the alpha of "_AdditiveEmmision" from 0 and back, keeping its colour.
    std::set<std::tuple<float, float, float>> tints;
    for (const char* tint : {"Classic", "Red", "Blue", "Green"})
    {
        SCOPED_TRACE(tint);
        // The path is built from the tint, so "Red" loads Materials/Aliens/AlienRed.
        const auto material = resources.Load<engine::Material>(std::string("Materials/Aliens/Alien") + tint);
        ASSERT_NE(material, nullptr);
        ASSERT_NE(material->GetShader(), nullptr);
        EXPECT_EQ(material->GetShader()->ShaderName(), "Zentu/Skin/AdditiveEmission");
        EXPECT_EQ(material->GetColor("_AdditiveEmmision").a, 0.0f) << "no blink until hit";
        const engine::Color color = material->GetColor();
        // Alpha is left out, so two tints that differ only in opacity count as the same; the set
        // drops a duplicate and its size falls below 4.
        tints.emplace(color.r, color.g, color.b);
    }
    EXPECT_EQ(tints.size(), 4u) << "every tint looks different";

    struct Expected
    {
        const char* material;
        const char* shader;
        const char* property; // one the game sets on it
    };
    for (const Expected& expected :
         {Expected{"Materials/Skybox", "Zentu/Skybox", "_Rotation"},
          Expected{"Materials/Effects/FishEyeLens", "Zentu/ImageEffects/FishEye", "_Intensity_x"},
          Expected{"Materials/Effects/FishEyeLens", "Zentu/ImageEffects/FishEye", "_Intensity_y"},
          Expected{"Materials/Effects/Trail", "Zentu/Unlit/Trail", "_Color"},
          Expected{"Materials/Effects/Particle", "Zentu/Unlit/Particle", "_Color"}})
    {
        // FishEyeLens appears twice in the table, once for each property, so the property is part
        // of the trace.
        SCOPED_TRACE(std::string(expected.material) + " " + expected.property);
        const auto material = resources.Load<engine::Material>(expected.material);
        ASSERT_NE(material, nullptr);
        ASSERT_NE(material->GetShader(), nullptr);
        EXPECT_EQ(material->GetShader()->ShaderName(), expected.shader);
        EXPECT_TRUE(material->HasProperty(expected.property));
    }
    EXPECT_FALSE(log.HasProblems());
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
}

} // namespace
