/*
 * Checks which renderers FindAll collects across the persistent scene and the other scenes, and in
 * what order. One test sets up visible, hidden, disabled and inactive renderers, then runs the
 * query with and without its last argument.
 */
#include "engine/render/Renderer.h"

#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"

#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A mesh renderer of a test: a renderer by another class, as the real ones will be.
class BoxRenderer final : public engine::Renderer
{
    ENGINE_TYPE(BoxRenderer)
};

TEST(Renderer, FindAllListsTheLiveScenesRenderersAndLeavesOutHiddenOnes)
{
    tests::TestScene test("Game");
    engine::SceneManager& scenes = test.GetWorld().Scenes();
    auto& kept = scenes.PersistentScene().CreateObject("Timers").AddComponent<engine::Renderer>();
    auto& wall = test.Spawn("Wall").AddComponent<BoxRenderer>();
    engine::GameObject& glowCamera = test.Spawn("selectiveGlowCameraObject");
    glowCamera.SetHidden(true);
    glowCamera.AddComponent<engine::Renderer>();
    // Quad is never hidden itself; it must be left out because its parent is.
    glowCamera.CreateChild("Quad").AddComponent<engine::Renderer>();
    auto& off = test.Spawn("Switched").AddComponent<engine::Renderer>();
    off.SetEnabled(false);
    engine::GameObject& stored = test.Spawn("Stored");
    stored.SetActive(false);
    auto& inactive = stored.AddComponent<engine::Renderer>();
    auto& level = scenes.CreateScene("Level").CreateObject("Crate").AddComponent<engine::Renderer>();

    // The comparison is exact, so order counts: the persistent scene first, then Game, then Level.
    // A disabled renderer is still listed, while one on an inactive object is not.
    std::vector<engine::Renderer*> found;
    engine::Renderer::FindAll(scenes, found);
    EXPECT_EQ(found, (std::vector<engine::Renderer*>{&kept, &wall, &off, &level}));

    found.clear();
    engine::Renderer::FindAll(scenes, found, true);
    EXPECT_EQ(found, (std::vector<engine::Renderer*>{&kept, &wall, &off, &inactive, &level}));
}

} // namespace
