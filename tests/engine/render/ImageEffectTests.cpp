/*
 * Runs image effects, replacement rendering and the pool of temporary render textures on a
 * headless screen. A small effect sits beside a camera; stepping the scene makes the render system
 * draw, call the effect and record the frame's cameras and blits, which the tests read back. The
 * fixture's two shaders differ in their RenderType tag, and that tag decides what the replacement
 * render draws. The last test uses the pool alone and ends its frames by hand.
 */
#include "engine/render/ImageEffect.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "tests/engine/render/RenderTestScene.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using engine::RenderTexture;

// A selective glow in small: the glow-marked objects drawn again by a helper camera into a half-size temporary,
// then composited over the frame.
class TestGlow final : public engine::ImageEffect
{
    ENGINE_TYPE(TestGlow)

public:
    // Not owned. RenderImage uses the helper and the selective shader unconditionally, so both
    // must be set before an enabled effect's first frame.
    engine::Camera* helper = nullptr;
    std::shared_ptr<engine::Shader> selective;
    std::shared_ptr<engine::Material> composite;
    int sizeSeen = 0;

    void RenderImage(engine::RenderSystem& system, const std::shared_ptr<RenderTexture>& source,
                     const std::shared_ptr<RenderTexture>& destination) override
    {
        sizeSeen = source->Width();
        // Half of each side: an 800 by 600 source gives a 400 by 300 temporary.
        const auto glow = system.GetTemporary(source->Width() / 2, source->Height() / 2, 16);
        // Copied anew on each call, so the helper follows the main camera. The target is set after
        // the copy, so nothing the copy brings over can replace it.
        helper->CopyFrom(*Owner().GetComponent<engine::Camera>());
        helper->SetTargetTexture(glow);
        // Draws the objects whose shader has the same RenderType value as the selective shader,
        // here "Glow".
        helper->RenderWithShader(*selective, "RenderType");
        system.Blit(source.get(), destination.get(), composite.get(), 0);
        // Given back only after the blit. Without the release the temporary would stay in use, and
        // each frame would need another one.
        system.ReleaseTemporary(glow);
    }
};

class ImageEffectTest : public ::testing::Test
{
protected:
    ImageEffectTest()
    {
        m_Scene.SetScreen(800, 600);
        m_Glow = std::make_shared<engine::Shader>("Zentu/Glow/SelectiveRender");
        m_Glow->tags = {{"RenderType", "Glow"}};
        m_Lit = std::make_shared<engine::Shader>("Zentu/Specular/LightMapped_LQ");
        m_Lit->tags = {{"RenderType", "Opaque"}};
    }

    // Gives the object a material of its own on the given shader, so the shader's tag alone
    // decides whether a replacement render takes it.
    engine::MeshRenderer& Prop(const char* name, const std::shared_ptr<engine::Shader>& shader)
    {
        auto& renderer = m_Scene.Add<engine::MeshRenderer>(m_Scene.Spawn(name));
        renderer.SetSharedMaterial(std::make_shared<engine::Material>(shader, name));
        return renderer;
    }

    tests::RenderTestScene m_Scene;
    std::shared_ptr<engine::Shader> m_Glow;
    std::shared_ptr<engine::Shader> m_Lit;
};

TEST_F(ImageEffectTest, AReplacementRenderDrawsOnlyTheTaggedObjectsInsideTheCamerasFrame)
{
    engine::MeshRenderer& sign = Prop("NeonSign", m_Glow);
    engine::MeshRenderer& wall = Prop("Wall", m_Lit);
    (void)wall;
    engine::GameObject& mainObject = m_Scene.Spawn("Main");
    engine::Camera& main = m_Scene.Add<engine::Camera>(mainObject);
    // Added to the camera's own object, because RenderImage looks for the camera on its owner.
    TestGlow& glow = mainObject.AddComponent<TestGlow>();
    glow.selective = m_Glow;
    glow.composite = std::make_shared<engine::Material>(m_Glow, "GlowComposite");
    engine::GameObject& helperObject = m_Scene.Spawn("selectiveGlowCameraObject");
    engine::Camera& helper = m_Scene.Add<engine::Camera>(helperObject);
    helper.SetEnabled(false); // renders only when asked
    glow.helper = &helper;

    m_Scene.Step();

    const engine::RenderFrameRecord& frame = m_Scene.System().LastFrame();
    ASSERT_EQ(frame.cameras.size(), 2u) << "the helper draws once, on request";
    // The helper draws from within the main camera's effect, and its record is expected ahead of
    // the main camera's.
    const engine::CameraRenderRecord& helperDraw = frame.cameras[0];
    const engine::CameraRenderRecord& mainDraw = frame.cameras[1];
    EXPECT_EQ(helperDraw.cameraName, "selectiveGlowCameraObject");
    EXPECT_TRUE(helperDraw.onRequest);
    EXPECT_EQ(helperDraw.replacementShader, "Zentu/Glow/SelectiveRender");
    EXPECT_EQ(helperDraw.drawn, std::vector<engine::Handle<engine::Renderer>>{engine::Handle<engine::Renderer>(sign)});
    EXPECT_NE(helperDraw.targetId, 0u) << "into the temporary";
    // The main camera draws without a replacement shader, so both the sign and the wall are in its
    // list.
    EXPECT_EQ(mainDraw.drawn.size(), 2u);
    EXPECT_EQ(mainDraw.imageEffects, 1u);
    EXPECT_EQ(glow.sizeSeen, 800) << "the effect gets the camera's pixels";
    ASSERT_EQ(frame.blits.size(), 1u);
    EXPECT_EQ(frame.blits[0].destinationId, 0u) << "the last effect draws to the screen";
    EXPECT_EQ(frame.blits[0].material, "GlowComposite");
    EXPECT_EQ(m_Scene.System().Temporaries().InUseCount(), 0u) << "every temporary went back";
    (void)main;

    // Counted after the first frame has made what it needs. Five more frames must not raise it,
    // which holds only if each frame's temporaries are released.
    const std::uint64_t made = m_Scene.System().Temporaries().CreatedCount();
    m_Scene.Step(5);
    EXPECT_EQ(m_Scene.System().Temporaries().CreatedCount(), made) << "later frames reuse the temporaries";
}

TEST_F(ImageEffectTest, ADisabledEffectLeavesTheFrameAsDrawn)
{
    engine::GameObject& mainObject = m_Scene.Spawn("Main");
    (void)m_Scene.Add<engine::Camera>(mainObject);
    TestGlow& glow = mainObject.AddComponent<TestGlow>();
    // Helper and shaders are left unset, so this test also relies on RenderImage not being called.
    glow.SetEnabled(false);

    m_Scene.Step();

    EXPECT_EQ(m_Scene.System().LastFrame().cameras[0].imageEffects, 0u);
    EXPECT_TRUE(m_Scene.System().LastFrame().blits.empty());
}

TEST(RenderTemporaries, ReleasedTemporariesAreReusedAndUnusedOnesLetGo)
{
    tests::CapturedLog log;
    engine::RenderTexturePool pool;
    const auto first = pool.Get({256, 128, 16});
    pool.Release(first);
    const auto again = pool.Get({256, 128, 16});
    EXPECT_EQ(again, first) << "the same description gets the released one";
    // The first texture is in use again at this point; this one differs from it only in depth, 0
    // against 16.
    const auto other = pool.Get({256, 128, 0});
    EXPECT_NE(other, first) << "another depth is another texture";
    EXPECT_EQ(pool.InUseCount(), 2u);

    EXPECT_TRUE(pool.Release(again));
    // The second release is refused with a warning and must not put the texture among the free
    // ones twice.
    EXPECT_FALSE(pool.Release(again)) << "released twice";
    EXPECT_TRUE(log.ContainsWarning("released"));
    // Sizes below 1 become 1 and a depth of 7 becomes 16. This texture is never released, so it is
    // one of the two still in use at the end.
    EXPECT_EQ(pool.Get({0, -5, 7})->Description(), (engine::RenderTextureDescription{1, 1, 16}))
        << "sizes and depth made usable";

    // The bound is included, so the loop ends one frame more than the limit: with a limit of 3 it
    // would run 4 times.
    for (int frame = 0; frame <= engine::RenderTexturePool::UnusedFramesBeforeFree; ++frame)
        pool.EndFrame();
    EXPECT_EQ(pool.FreeCount(), 0u) << "what stayed unused was let go";
    EXPECT_EQ(pool.InUseCount(), 2u) << "what is in use stays";
}

} // namespace
