/*
 * Tests the player that animates interface properties from curves, first in code and then from
 * content files. Clips built by a helper run on a stepped scene, and the results are read either
 * through bound getters and setters or straight from the object's own components. The file tests
 * write JSON into a temporary folder, load clips and a template from it, and check that malformed
 * clips are refused. Most expected values are points on a straight line, so they follow from the
 * frames run times the frame length.
 */
#include "engine/anim/UIClipPlayer.h"

#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// A clip whose tracks go in straight lines from one value to another over seconds.
std::shared_ptr<engine::UIClip> Clip(std::string name, float seconds,
                                     const std::vector<std::tuple<std::string, float, float>>& tracks)
{
    auto clip = std::make_shared<engine::UIClip>();
    clip->name = std::move(name);
    for (const auto& [property, from, to] : tracks)
    {
        // Giving both keys the line's own slope as tangents keeps the curve straight between them.
        // From 0 to 1 over 0.2 s the slope is 5, so the value at 0.1 s is 0.5. A clip of no length
        // takes slope 0 instead of dividing by zero.
        const float slope = seconds > 0.0f ? (to - from) / seconds : 0.0f;
        clip->tracks.push_back(
            {property, engine::AnimationCurve({{0.0f, from, slope, slope}, {seconds, to, slope, slope}})});
    }
    return clip;
}

class UIClipPlayerTest : public ::testing::Test
{
protected:
    // The scene runs from the constructor on, so a test only sets a clip and plays it. The binding
    // and the listener write to members of this fixture, which is how the tests see what the
    // player did.
    UIClipPlayerTest()
        : m_Object(m_Scene.Spawn("ShotWarning"))
        , m_Player(m_Object.AddComponent<engine::UIClipPlayer>())
    {
        m_Player.BindFloat(
            "alpha", [this] { return m_Alpha; }, [this](float alpha) { m_Alpha = alpha; });
        m_Player.ClipEnded().Add([this](const std::string& name) { m_Ended.push_back(name); });
        m_Scene.Start();
    }

    // Whole frames of 1/20 s.
    void Run(int frames) { m_Scene.Step(frames, 0.05); }

    // The order of the members matters: the object is spawned from the scene and the player is
    // added to the object, and members are initialised in the order they are declared.
    tests::TestScene m_Scene;
    engine::GameObject& m_Object;
    engine::UIClipPlayer& m_Player;
    // Lies outside the 0 to 1 range of the alpha tracks, so a test can tell that nothing was
    // written at all.
    float m_Alpha = -1.0f;
    std::vector<std::string> m_Ended;
};

TEST_F(UIClipPlayerTest, AClipPlaysToItsEndStopsAndRewinds)
{
    m_Player.SetClip(Clip("show", 0.2f, {{"alpha", 0.0f, 1.0f}, {"scale.x", 0.5f, 1.0f}, {"scale.y", 0.5f, 1.0f}}));
    ASSERT_TRUE(m_Player.Play());
    // No frame has run yet, so these values can only come from Play itself. Without that, the
    // object would show its old look until the next frame.
    EXPECT_FLOAT_EQ(m_Alpha, 0.0f) << "the first values were not written inside Play";
    EXPECT_FLOAT_EQ(m_Object.GetTransform().LocalScale().x, 0.5f);
    EXPECT_FLOAT_EQ(m_Object.GetTransform().LocalScale().z, 1.0f) << "a part no track animates changed";

    // Two frames are 0.1 s, half of the clip: 0 + 5 * 0.1 = 0.5.
    Run(2);
    EXPECT_NEAR(m_Alpha, 0.5f, 1e-4f);
    EXPECT_TRUE(m_Player.IsPlaying("show"));
    // Stop freezes the values where they are and does not count as an end, so listeners of
    // ClipEnded hear nothing.
    m_Player.Stop();
    EXPECT_FALSE(m_Player.IsPlaying());
    Run(4);
    EXPECT_NEAR(m_Alpha, 0.5f, 1e-4f) << "a stopped clip went on";
    EXPECT_TRUE(m_Ended.empty()) << "a stopped clip reported its end";

    // Rewind writes the first values at once, without a frame and without starting the clip.
    m_Player.Rewind();
    EXPECT_FLOAT_EQ(m_Alpha, 0.0f);
    ASSERT_TRUE(m_Player.Play());
    // Four frames of 0.05 s make up the full 0.2 s, so the last frame must land on the end values,
    // stop the player and report the end.
    Run(4);
    EXPECT_FLOAT_EQ(m_Alpha, 1.0f);
    EXPECT_FLOAT_EQ(m_Object.GetTransform().LocalScale().y, 1.0f);
    EXPECT_FALSE(m_Player.IsPlaying());
    EXPECT_EQ(m_Ended, std::vector<std::string>{"show"});
    // Further frames after the end must not report it a second time.
    Run(2);
    EXPECT_EQ(m_Ended.size(), 1u);
}

TEST_F(UIClipPlayerTest, ClipsPlayByNameTheLastPlayStopsTheOneBefore)
{
    m_Player.clips = {Clip("show", 0.2f, {{"alpha", 0.0f, 1.0f}}), Clip("hide", 0.2f, {{"alpha", 1.0f, 0.0f}})};
    ASSERT_TRUE(m_Player.Play("show"));
    Run(2);
    // The first clip is cut off at alpha 0.5. Play writes the new clip's first value straight
    // away, hence 1 before any frame has run, and the clip that was replaced never reports an end.
    ASSERT_TRUE(m_Player.Play("hide"));
    EXPECT_FLOAT_EQ(m_Alpha, 1.0f);
    EXPECT_FALSE(m_Player.IsPlaying("show"));
    Run(4);
    EXPECT_FLOAT_EQ(m_Alpha, 0.0f);
    EXPECT_EQ(m_Ended, std::vector<std::string>{"hide"});

    tests::CapturedLog log;
    // An unknown name is reported by the return value and a warning; it does not throw.
    EXPECT_FALSE(m_Player.Play("pulse"));
    EXPECT_TRUE(log.ContainsWarning("no clip named 'pulse'"));
}

TEST_F(UIClipPlayerTest, AClipOfNoLengthEndsInsidePlay)
{
    // With no time to play, the clip starts and ends in the same call. Play still returns true,
    // IsPlaying is already false afterwards, and listeners run before Play returns, so a caller
    // must be ready for ClipEnded that early.
    m_Player.SetClip(Clip("empty", 0.0f, {}));
    EXPECT_TRUE(m_Player.Play());
    EXPECT_FALSE(m_Player.IsPlaying());
    EXPECT_EQ(m_Ended, std::vector<std::string>{"empty"});
}

TEST_F(UIClipPlayerTest, ATrackNothingDrivesIsLeftOutWithOneWarning)
{
    tests::CapturedLog log;
    // Two of the three tracks cannot play, for different reasons: nothing is bound to size, and
    // alpha is bound as a single float, which has no y part. The remaining track must play
    // regardless.
    m_Player.SetClip(Clip("show", 0.2f, {{"size.x", 0.0f, 10.0f}, {"alpha", 0.0f, 1.0f}, {"alpha.y", 0.0f, 1.0f}}));
    ASSERT_TRUE(m_Player.Play());
    Run(4);
    EXPECT_FLOAT_EQ(m_Alpha, 1.0f) << "the other tracks did not play";
    ASSERT_TRUE(m_Player.Play());
    // Read after the second Play, so a count of 2 means one warning for each bad track over both
    // plays.
    const auto warnings = log.Messages(engine::LogLevel::Warning);
    EXPECT_EQ(warnings.size(), 2u) << "warned again on the second play";
    EXPECT_TRUE(log.ContainsWarning("'size.x', but nothing drives it here"));
    EXPECT_TRUE(log.ContainsWarning("'alpha.y', but it does not fit"));
}

TEST_F(UIClipPlayerTest, NothingPlaysOnAnInactiveObject)
{
    m_Player.SetClip(Clip("show", 0.2f, {{"alpha", 0.0f, 1.0f}}));
    // Play has to refuse before it writes anything, which the untouched -1 in m_Alpha shows.
    m_Object.SetActive(false);
    EXPECT_FALSE(m_Player.Play());
    EXPECT_FALSE(m_Player.IsPlaying());
    EXPECT_FLOAT_EQ(m_Alpha, -1.0f);
}

TEST_F(UIClipPlayerTest, ColoursAndVectorsAnimateByPart)
{
    engine::Color tint = engine::Color::White();
    engine::Vector2 anchored(3.0f, 4.0f);
    // Bindings are made for the whole value while tracks name one part of it, so the parts without
    // a track must come back from the setter as they were. The lambdas capture locals by
    // reference, so the player must not run them after this test body ends.
    m_Player.BindColor(
        "color", [&] { return tint; }, [&](engine::Color c) { tint = c; });
    m_Player.BindVector2(
        "anchoredPosition", [&] { return anchored; }, [&](engine::Vector2 v) { anchored = v; });
    m_Player.SetClip(Clip("flash", 0.1f, {{"color.a", 1.0f, 0.0f}, {"anchoredPosition.y", 0.0f, 20.0f}}));
    ASSERT_TRUE(m_Player.Play());
    // Two frames are the whole 0.1 s of the clip, so the animated parts stand at their end values.
    Run(2);
    EXPECT_FLOAT_EQ(tint.a, 0.0f);
    EXPECT_FLOAT_EQ(tint.r, 1.0f);
    EXPECT_FLOAT_EQ(anchored.x, 3.0f);
    EXPECT_FLOAT_EQ(anchored.y, 20.0f);
}

// A window of the interface with its own group, image and rect, and a player nothing is bound to.
class UIClipOwnPropertyTest : public ::testing::Test
{
protected:
    // The player is given no binding here, so each track has to find its target among the
    // components of the same object.
    UIClipOwnPropertyTest()
        : m_Window(m_Scene.Spawn("ShotWarning"))
        , m_Rect(m_Window.AddComponent<engine::RectTransform>())
        , m_Group(m_Window.AddComponent<engine::CanvasGroup>())
        , m_Image(m_Window.AddComponent<engine::Image>())
        , m_Player(m_Window.AddComponent<engine::UIClipPlayer>())
    {
        m_Scene.Start();
    }

    // Whole frames of 1/20 s.
    void Run(int frames) { m_Scene.Step(frames, 0.05); }

    tests::TestScene m_Scene;
    engine::GameObject& m_Window;
    engine::RectTransform& m_Rect;
    engine::CanvasGroup& m_Group;
    engine::Image& m_Image;
    engine::UIClipPlayer& m_Player;
};

TEST_F(UIClipOwnPropertyTest, TracksDriveTheObjectsOwnInterfaceWithoutABinding)
{
    tests::CapturedLog log;
    // Green at 0.3 and x at 7 have no track below. They are neither 0 nor 1, so a player that
    // reset the other parts of a value would be noticed.
    m_Image.SetColor({0.0f, 0.3f, 0.6f, 1.0f});
    m_Rect.SetAnchoredPosition({7.0f, 0.0f});
    m_Player.SetClip(Clip("show", 0.2f,
                          {{"alpha", 0.0f, 1.0f},
                           {"color.r", 0.0f, 1.0f},
                           {"color.a", 1.0f, 0.5f},
                           {"anchoredPosition.y", 0.0f, 20.0f},
                           {"sizeDelta.x", 100.0f, 200.0f},
                           {"anchorMin.x", 0.0f, 0.5f},
                           {"anchorMax.y", 1.0f, 0.5f},
                           {"fillAmount", 0.0f, 1.0f},
                           {"rotation.z", 0.0f, 90.0f}}));
    ASSERT_TRUE(m_Player.Play());
    // Half of the clip has passed, so each animated value is midway between its ends: color.a is
    // (1 + 0.5) / 2 = 0.75, sizeDelta.x is (100 + 200) / 2 = 150, and rotation.z is 45 degrees.
    Run(2);
    EXPECT_NEAR(m_Group.alpha, 0.5f, 1e-4f);
    EXPECT_NEAR(m_Image.GetColor().r, 0.5f, 1e-4f);
    EXPECT_NEAR(m_Image.GetColor().a, 0.75f, 1e-4f);
    EXPECT_FLOAT_EQ(m_Image.GetColor().g, 0.3f) << "a channel no track animates changed";
    EXPECT_NEAR(m_Rect.AnchoredPosition().y, 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(m_Rect.AnchoredPosition().x, 7.0f) << "a part no track animates changed";
    EXPECT_NEAR(m_Rect.SizeDelta().x, 150.0f, 1e-3f);
    EXPECT_NEAR(m_Rect.AnchorMin().x, 0.25f, 1e-4f);
    EXPECT_NEAR(m_Rect.AnchorMax().y, 0.75f, 1e-4f);
    EXPECT_NEAR(m_Image.fillAmount, 0.5f, 1e-4f);
    EXPECT_NEAR(m_Window.GetTransform().LocalEulerAngles().z, 45.0f, 1e-3f);
    // Six frames in all are 0.3 s, past the end at 0.2 s. The values must hold at the last key and
    // not run on along the slope.
    Run(4);
    EXPECT_FALSE(m_Player.IsPlaying());
    EXPECT_FLOAT_EQ(m_Group.alpha, 1.0f);
    EXPECT_FLOAT_EQ(m_Image.GetColor().a, 0.5f);
    EXPECT_FLOAT_EQ(m_Image.fillAmount, 1.0f);
    EXPECT_NEAR(m_Rect.AnchoredPosition().y, 20.0f, 1e-3f);
    EXPECT_FALSE(log.HasProblems());
}

TEST_F(UIClipOwnPropertyTest, ATrackOfAComponentTheObjectLacksIsLeftOutWithOneWarning)
{
    tests::CapturedLog log;
    engine::GameObject& bare = m_Scene.Spawn("Bare");
    auto& player = bare.AddComponent<engine::UIClipPlayer>();
    // The fixture started the scene before this object was spawned, so it is started again for it.
    m_Scene.Start();
    // Only scale.x has a target, since the object has neither a group nor an image. Its track must
    // play to 0.5 while the other two are skipped.
    player.SetClip(Clip("hide", 0.2f, {{"alpha", 1.0f, 0.0f}, {"fillAmount", 1.0f, 0.0f}, {"scale.x", 1.0f, 0.5f}}));
    ASSERT_TRUE(player.Play());
    Run(4);
    ASSERT_TRUE(player.Play());
    Run(4);
    EXPECT_FLOAT_EQ(bare.GetTransform().LocalScale().x, 0.5f) << "the track the object has did not play";
    EXPECT_EQ(log.Messages(engine::LogLevel::Warning).size(), 2u) << "warned again on the second play";
    EXPECT_TRUE(log.ContainsWarning("'alpha', but its object has no CanvasGroup"));
    EXPECT_TRUE(log.ContainsWarning("'fillAmount', but its object has no Image"));

    // A group added since is found at the next play.
    auto& group = bare.AddComponent<engine::CanvasGroup>();
    ASSERT_TRUE(player.Play());
    // Two frames take alpha halfway from 1 to 0. The earlier warning must not have marked the
    // track as missing for good.
    Run(2);
    EXPECT_NEAR(group.alpha, 0.5f, 1e-4f);
}

TEST_F(UIClipOwnPropertyTest, AComponentDestroyedWhileItsClipPlaysIsNoLongerWritten)
{
    m_Player.SetClip(Clip("show", 0.2f, {{"fillAmount", 0.0f, 1.0f}, {"alpha", 0.0f, 1.0f}}));
    ASSERT_TRUE(m_Player.Play());
    Run(1);
    // The image goes after one frame, with three quarters of the clip left. The player has to
    // notice this during the play, not just when the next one starts.
    m_Image.Destroy();
    Run(4); // a write now would reach freed memory
    EXPECT_FALSE(m_Player.IsPlaying());
    EXPECT_FLOAT_EQ(m_Group.alpha, 1.0f) << "the other track stopped with the image";
}

TEST_F(UIClipOwnPropertyTest, ABindingWinsOverTheObjectsOwnProperty)
{
    const auto clip = Clip("show", 0.2f, {{"alpha", 0.0f, 1.0f}});
    m_Player.SetClip(clip);
    // The first play runs without a binding to prove that the group is a working target; otherwise
    // the last check could pass because the group was never reachable.
    ASSERT_TRUE(m_Player.Play());
    Run(2);
    ASSERT_NEAR(m_Group.alpha, 0.5f, 1e-4f) << "the group's own alpha was not driven before the binding";

    float bound = -1.0f;
    m_Player.BindFloat(
        "alpha", [&] { return bound; }, [&](float alpha) { bound = alpha; });
    ASSERT_TRUE(m_Player.Play());
    // The second play goes to its end through the binding. The group keeps the 0.5 left from the
    // first play, where any write at the start or end would have made it 0 or 1.
    Run(4);
    EXPECT_FLOAT_EQ(bound, 1.0f);
    EXPECT_NEAR(m_Group.alpha, 0.5f, 1e-4f) << "the group was driven although something else is bound to alpha";
}

class UIClipFileTest : public ::testing::Test
{
protected:
    // Registering the clip loader after the files are written is fine, because they are read when
    // a test calls Load.
    UIClipFileTest() { engine::RegisterUIClipAssets(m_Resources); }

    void Write(const std::string& name, const std::string& json)
    {
        m_Folder.WriteFile("content/Animation/UIClips/" + name + ".json", json);
    }

    // Must stay declared before m_Resources, whose initialiser writes files into this folder and
    // takes its path.
    tests::TempDir m_Folder;
    // The lambda fills the folder first and then returns the content root, so the resources never
    // see it without its files.
    engine::Resources m_Resources{[this] {
        m_Folder.WriteFile("content/Animation/UIClips/ShowIndicator.json",
                           R"({"assetType": "UIClip", "name": "show", "tracks": [
                               {"property": "alpha", "curve": {"keys": [{"time": 0, "value": 0},
                                                                        {"time": 0.2, "value": 1}]}}]})");
        m_Folder.WriteFile("content/GUI/Game/ShootIndicator.json",
                           R"({"assetType": "Template", "root": {"name": "ShootIndicator", "components": [
                               {"type": "UIClipPlayer", "fields": {
                                   "clips": ["Animation/UIClips/ShowIndicator", "Animation/UIClips/DialogHide"],
                                   "clip": "Animation/UIClips/DialogHide"}}]}})");
        // Has no name member on purpose: the clip must then be named after its file. The template
        // above reaches it by path, both in its list and as its single clip.
        m_Folder.WriteFile("content/Animation/UIClips/DialogHide.json",
                           R"({"assetType": "UIClip", "tracks": [
                               {"property": "scale.x", "curve": {"keys": [{"time": 0, "value": 1},
                                                                          {"time": 0.25, "value": 0.9}]}}]})");
        return m_Folder.Path() / "content";
    }()};
};

TEST_F(UIClipFileTest, ATemplateAuthorsAPlayerWithTheClipsItPlays)
{
    tests::CapturedLog log;
    tests::TestScene scene;
    // The scene's runtime gets the same resources the template is loaded from.
    scene.GetRuntime().UseContent(m_Resources);
    const auto indicatorTemplate = m_Resources.Load<engine::Template>("GUI/Game/ShootIndicator");
    ASSERT_NE(indicatorTemplate, nullptr);
    engine::GameObject* indicator = engine::Instantiate(*indicatorTemplate, scene.GetScene());
    ASSERT_NE(indicator, nullptr);
    auto* player = indicator->GetComponent<engine::UIClipPlayer>();
    ASSERT_NE(player, nullptr) << "the clip player is not among the engine's components";
    EXPECT_FALSE(log.HasProblems());

    // An ASSERT, as the next lines index both entries.
    ASSERT_EQ(player->clips.size(), 2u);
    EXPECT_EQ(player->clips[0]->name, "show");
    EXPECT_EQ(player->clips[1]->name, "DialogHide") << "a clip without a name takes its file's";
    // Compares pointers, not contents: the list and the single field name the same path and must
    // share one loaded clip.
    EXPECT_EQ(player->clip, player->clips[1]) << "the same path gave another clip";
    EXPECT_FLOAT_EQ(player->clip->Length(), 0.25f);
    EXPECT_TRUE(player->Play("show"));
    // The default frame is 1/60 s, so 15 frames are 0.25 s, enough for the 0.2 s clip to end.
    scene.Step(15);
    EXPECT_FALSE(player->IsPlaying());
}

// One malformed clip. The name serves both as the file name and as the test's name, so it must be
// unique and made of letters and digits. The tracks text is raw JSON placed into the file, and
// member is the path the error message must contain.
struct BadClipCase
{
    const char* name;
    const char* tracks;
    const char* member;
};

// The base is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second copy of Test.
class BadUIClipFileTest : public UIClipFileTest, public ::testing::WithParamInterface<BadClipCase>
{
};

TEST_P(BadUIClipFileTest, IsRefusedNamingTheFileAndTheMember)
{
    const BadClipCase& c = GetParam();
    Write(c.name, std::string(R"({"assetType": "UIClip", "tracks": )") + c.tracks + "}");
    // Fresh resources on the same folder, and the log starts after registration, so the errors
    // counted below come from the load alone.
    engine::Resources resources(m_Folder.Path() / "content");
    engine::RegisterUIClipAssets(resources);
    tests::CapturedLog log;
    EXPECT_EQ(resources.Load<engine::UIClip>(std::string("Animation/UIClips/") + c.name), nullptr);
    const auto errors = log.Messages(engine::LogLevel::Error);
    // Exactly one error is expected: a bad file yields one message and a null clip, not a clip
    // with some tracks missing.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("Animation/UIClips/") + c.name + ".json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.member), std::string::npos) << errors[0];
}

// Each case breaks one rule, and the expected path points at the smallest member at fault, with
// indices from 0. For a property used twice the second track is blamed, hence tracks[1].
INSTANTIATE_TEST_SUITE_P(
    Faults, BadUIClipFileTest,
    ::testing::Values(
        BadClipCase{"NotAList", R"("alpha")", "tracks"},
        BadClipCase{"NoProperty", R"([{"curve": {"keys": [{"time": 0, "value": 1}]}}])", "tracks[0].property"},
        BadClipCase{"PropertyOfAnotherShape",
                    R"([{"property": "scale.q", "curve": {"keys": [{"time": 0, "value": 1}]}}])", "tracks[0].property"},
        BadClipCase{"TrackWithoutKeys", R"([{"property": "alpha", "curve": {"keys": []}}])", "tracks[0].curve"},
        BadClipCase{"BadKey", R"([{"property": "alpha", "curve": {"keys": [{"time": 0, "value": "full"}]}}])",
                    "tracks[0].curve.keys[0].value"},
        BadClipCase{"OnePropertyTwice",
                    R"([{"property": "alpha", "curve": {"keys": [{"time": 0, "value": 1}]}},
                        {"property": "alpha", "curve": {"keys": [{"time": 0, "value": 0}]}}])",
                    "tracks[1].property"},
        BadClipCase{"UnknownMember",
                    R"([{"property": "alpha", "speed": 2, "curve": {"keys": [{"time": 0, "value": 1}]}}])",
                    "tracks[0].speed"}),
    [](const ::testing::TestParamInfo<BadClipCase>& testInfo) { return std::string(testInfo.param.name); });

} // namespace
