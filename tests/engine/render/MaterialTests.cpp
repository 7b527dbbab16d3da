/*
 * Covers how shaders and materials are read from JSON content, how a material looks up its values,
 * and when a renderer gets a material of its own. The fixture writes a small content tree to a
 * temporary folder and registers the render assets on a Resources over it; tests load through that
 * directly or through a RenderSystem given the same Resources. A value comes from the material
 * first, then from its shader's defaults, and an unknown float reads as zero. The renderer tests
 * need no files and build their materials in code.
 */
#include "engine/render/Material.h"

#include "engine/content/Resources.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistration.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/time/Time.h"
#include "tests/engine/render/RenderTestScene.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using engine::Color;
using engine::Material;

// A content tree with the two specular shaders, the glow-marked skin shader and a material on the high-end one.
class MaterialContentTest : public ::testing::Test
{
protected:
    MaterialContentTest()
    {
        // A shader's name is its path below Shaders without the extension, here
        // Zentu/Specular/LightMapped_Normal_HQ.
        m_Content.WriteFile("Shaders/Zentu/Specular/LightMapped_Normal_HQ.json",
                            R"({"assetType": "Shader", "tags": {"RenderType": "Opaque"},
                                "floats": {"_Shininess": 0.7}, "colors": {"_Color": [1, 1, 1, 1]}})");
        // Has no default values on purpose of the swap test, where _Shininess must fall to zero on
        // this shader.
        m_Content.WriteFile("Shaders/Zentu/Specular/LightMapped_LQ.json",
                            R"({"assetType": "Shader", "tags": {"RenderType": "Opaque"}})");
        m_Content.WriteFile("Shaders/Zentu/Skin/AdditiveEmission.json",
                            R"({"assetType": "Shader", "tags": {"RenderType": "Glow"},
                                "colors": {"_AdditiveEmmision": [1, 0.5, 0, 0]}})");
        // Sets a _Color that differs from the shader's white and leaves _Shininess out, so the
        // tests can tell the material's own values from inherited ones.
        m_Content.WriteFile("Materials/Crate.json",
                            R"({"assetType": "Material", "shader": "Shaders/Zentu/Specular/LightMapped_Normal_HQ",
                                "colors": {"_Color": [0.5, 0.4, 0.3, 1]}, "keywords": ["LIGHTMAP_ON"]})");
        m_Resources = std::make_unique<engine::Resources>(m_Content.Path());
        engine::RegisterRenderAssets(*m_Resources);
    }

    // Declared before the Resources, so it is destroyed after it and the folder outlives its
    // reader.
    tests::TempDir m_Content;
    std::unique_ptr<engine::Resources> m_Resources;
    engine::Time m_Time;
};

TEST_F(MaterialContentTest, ShadersAreFoundByNameAndAMissingOneIsLogged)
{
    tests::CapturedLog log;
    engine::RenderSystem system(m_Time, m_Resources.get());

    const auto hq = system.FindShader("Zentu/Specular/LightMapped_Normal_HQ");
    ASSERT_NE(hq, nullptr);
    EXPECT_EQ(hq->ShaderName(), "Zentu/Specular/LightMapped_Normal_HQ");
    EXPECT_EQ(system.FindShader("Zentu/Specular/LightMapped_Normal_HQ"), hq) << "one shader per name";
    EXPECT_EQ(system.FindShader("Zentu/Skin/AdditiveEmission")->Tag("RenderType"), "Glow");
    // No warning may come from the names that exist; those looked for below come from the missing
    // ones.
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());

    // The second name, joined to the Shaders folder, would lead to the crate's existing file. It
    // still must not be found as a shader.
    for (const char* missing : {"Zentu/Specular/LightMapped_Normal_XQ", "../Materials/Crate", ""})
    {
        SCOPED_TRACE(missing);
        // Cleared for each name, or the warning from the one before would satisfy the check.
        log.Clear();
        EXPECT_EQ(system.FindShader(missing), nullptr);
        EXPECT_TRUE(log.ContainsWarning("No shader is named")) << "a missing shader is logged";
    }
}

TEST_F(MaterialContentTest, AMaterialReadsItsOwnValuesThenItsShadersDefaults)
{
    const auto crate = m_Resources->Load<Material>("Materials/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetColor(), (Color{0.5f, 0.4f, 0.3f, 1.0f}));
    EXPECT_FLOAT_EQ(crate->GetFloat("_Shininess"), 0.7f) << "the shader's default";
    EXPECT_FLOAT_EQ(crate->GetFloat("_Unknown"), 0.0f);
    EXPECT_TRUE(crate->IsKeywordEnabled("LIGHTMAP_ON"));
    // A shader default counts as a property, but the zero an unknown name reads as does not.
    EXPECT_TRUE(crate->HasProperty("_Shininess"));
    EXPECT_FALSE(crate->HasProperty("_Unknown"));
}

TEST_F(MaterialContentTest, SwappingTheShaderKeepsTheValues)
{
    engine::RenderSystem system(m_Time, m_Resources.get());
    const auto crate = m_Resources->Load<Material>("Materials/Crate");
    // Neither the file nor a shader has this value, so after the swap it can come only from the
    // material itself.
    crate->SetFloat("_Glossiness", 0.25f);

    crate->SetShader(system.FindShader("Zentu/Specular/LightMapped_LQ"));

    EXPECT_EQ(crate->GetShader()->ShaderName(), "Zentu/Specular/LightMapped_LQ");
    EXPECT_FLOAT_EQ(crate->GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(crate->GetColor(), (Color{0.5f, 0.4f, 0.3f, 1.0f}));
    // It read 0.7 through the old shader. Defaults are looked up in the current shader and not
    // copied into the material, so the swap loses it.
    EXPECT_FLOAT_EQ(crate->GetFloat("_Shininess"), 0.0f) << "the new shader has no such default";
}

TEST_F(MaterialContentTest, AMaterialWithoutAShaderIsReported)
{
    tests::CapturedLog log;
    m_Content.WriteFile("Materials/Broken.json", R"({"assetType": "Material", "shader": "Shaders/Nope"})");
    engine::Resources resources(m_Content.Path());
    engine::RegisterRenderAssets(resources);

    const auto broken = resources.Load<Material>("Materials/Broken");

    EXPECT_TRUE(log.ContainsWarning("Materials/Broken.json: shader")) << "the file and the key are named";
    ASSERT_NE(broken, nullptr) << "the material loads, drawn with no shader";
    EXPECT_EQ(broken->GetShader(), nullptr);
}

TEST(RendererMaterials, ARenderersOwnMaterialLeavesTheSharedOneAlone)
{
    tests::RenderTestScene scene;
    auto shader = std::make_shared<engine::Shader>("Zentu/Skin/AdditiveEmission");
    auto shared = std::make_shared<Material>(shader, "AlienGreen");
    shared->SetColor("_AdditiveEmmision", Color{0.2f, 1.0f, 0.2f, 0.0f});
    engine::MeshRenderer& first = scene.Add<engine::MeshRenderer>(scene.Spawn("Alien1"));
    engine::MeshRenderer& second = scene.Add<engine::MeshRenderer>(scene.Spawn("Alien2"));
    first.SetSharedMaterial(shared);
    second.SetSharedMaterial(shared);

    // Asking for the renderer's material is what makes the copy; SharedMaterial only returns what
    // is in place.
    Material* own = first.GetMaterial();
    ASSERT_NE(own, nullptr);
    own->SetColor("_AdditiveEmmision", Color{0.2f, 1.0f, 0.2f, 1.0f}); // a blink on the first alien

    EXPECT_NE(own, shared.get());
    EXPECT_EQ(first.GetMaterial(), own) << "the copy is made once";
    // Once a copy exists, SharedMaterial returns that copy and no longer the asset that was set.
    EXPECT_EQ(first.SharedMaterial(), own) << "the first alien is drawn with its copy";
    EXPECT_TRUE(first.HasOwnMaterial());
    EXPECT_EQ(shared->GetColor("_AdditiveEmmision").a, 0.0f) << "the asset is untouched";
    EXPECT_EQ(second.SharedMaterial(), shared.get()) << "the second alien still shares the asset";
    EXPECT_FALSE(second.HasOwnMaterial());
    // The copy has its own values but points to the same shader object, and its name gains a
    // suffix.
    EXPECT_EQ(own->GetShader(), shader.get());
    EXPECT_EQ(own->MaterialName(), "AlienGreen (Instance)");

    first.SetSharedMaterial(shared);
    EXPECT_FALSE(first.HasOwnMaterial()) << "setting a shared material drops the copy";
    EXPECT_NE(first.GetMaterial(), own) << "and the next change makes a new one";
}

TEST(RendererMaterials, WithoutMaterialsThereIsNothingToCopy)
{
    tests::RenderTestScene scene;
    engine::MeshRenderer& renderer = scene.Add<engine::MeshRenderer>(scene.Spawn("Bare"));
    // With nothing to copy the answer is null, not an empty new material, so callers have to check
    // it.
    EXPECT_EQ(renderer.GetMaterial(), nullptr);
    EXPECT_EQ(renderer.SharedMaterial(), nullptr);
}

} // namespace
