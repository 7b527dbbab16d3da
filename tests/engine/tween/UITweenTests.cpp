/*
 * Runs the same three checks over a table of tweens that act on interface components: canvas
 * groups, images, labels and rect transforms. A table row supplies one function that builds the
 * component and starts the tween, another that reads the result back as four numbers, and the
 * values expected at the start, half way and at the end. The checks cover the normal run, a kill
 * through the target, and the target's destruction. A separate test changes a tint while an alpha
 * tween is running.
 */
#include "engine/math/Color.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UITweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace
{

constexpr float FrameSeconds = 1.0f / 60.0f;
// Four frames, so that two frames land exactly on the middle and two more on the end.
constexpr float TweenSeconds = 4.0f * FrameSeconds;

// The overloads turn each kind of value into four numbers, so one comparison serves the whole
// table. Places a value does not use are 0 on both sides and so compare equal.
[[nodiscard]] engine::Vector4 Of(float value)
{
    return {value, 0.0f, 0.0f, 0.0f};
}
[[nodiscard]] engine::Vector4 Of(const engine::Vector2& value)
{
    return {value.x, value.y, 0.0f, 0.0f};
}
[[nodiscard]] engine::Vector4 Of(const engine::Color& value)
{
    return {value.r, value.g, value.b, value.a};
}

// A tween of an interface target started on a fresh object, and the component it targets.
struct Started
{
    engine::Tween tween;
    // Held as the base type, so the tests can kill or destroy the target without knowing which
    // component it is.
    engine::Component* target = nullptr;
};

// The start and read functions take the object rather than a component, because the component is
// first added by start and its type differs from row to row.
struct UITweenCase
{
    const char* name;
    // Gives the object what the tween acts on, at its start value, and starts the tween over TweenSeconds.
    std::function<Started(engine::GameObject&, engine::Tweens&)> start;
    // What a player sees of the target, as up to four numbers.
    std::function<engine::Vector4(engine::GameObject&)> read;
    // Given apart from the setup in start, so the tests can tell whether a tween has written
    // anything before its first step.
    engine::Vector4 startValue;
    engine::Vector4 middle;
    engine::Vector4 end;
};

// Names the case in test listings.
void PrintTo(const UITweenCase& c, std::ostream* out)
{
    *out << c.name;
}

template <typename T>
[[nodiscard]] T& Get(engine::GameObject& object)
{
    T* component = object.GetComponent<T>();
    EXPECT_NE(component, nullptr);
    return *component;
}

// The rows leave the ease at its default. The middle values are plain averages of start and end,
// so they hold under the linear ease that the first test sets. Channels or axes a tween must leave
// alone are listed with their old values, which makes a stray write fail the row.
const UITweenCase UITweenCases[] = {
    {"CanvasGroupAlphaFadesWhatIsBelow",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& group = object.AddComponent<engine::CanvasGroup>();
         group.alpha = 0.0f;
         // Read back through EffectOn, so the row checks the alpha that takes effect on the object
         // instead of the field the tween writes.
         return Started{engine::TweenAlpha(tweens, group, 1.0f, TweenSeconds), &group};
     },
     [](engine::GameObject& object) { return Of(engine::CanvasGroup::EffectOn(object).alpha); }, Of(0.0f), Of(0.5f),
     Of(1.0f)},
    {"ImageColor",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& image = object.AddComponent<engine::Image>();
         image.SetColor({0.0f, 1.0f, 0.2f, 0.0f});
         // The channels move in different directions: red rises from 0 to 1, green falls from 1 to
         // 0 and blue goes from 0.2 to 0.6, so half way is 0.5, 0.5, 0.4. Swapped channels would
         // show.
         return Started{engine::TweenColor(tweens, image, {1.0f, 0.0f, 0.6f, 1.0f}, TweenSeconds), &image};
     },
     [](engine::GameObject& object) { return Of(Get<engine::Image>(object).GetColor()); },
     {0.0f, 1.0f, 0.2f, 0.0f},
     {0.5f, 0.5f, 0.4f, 0.5f},
     {1.0f, 0.0f, 0.6f, 1.0f}},
    {"LabelColor",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& label = object.AddComponent<engine::Label>();
         label.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
         return Started{engine::TweenColor(tweens, label, {0.0f, 0.5f, 1.0f, 0.0f}, TweenSeconds), &label};
     },
     [](engine::GameObject& object) { return Of(Get<engine::Label>(object).GetColor()); },
     {1.0f, 1.0f, 1.0f, 1.0f},
     {0.5f, 0.75f, 1.0f, 0.5f},
     {0.0f, 0.5f, 1.0f, 0.0f}},
    {"ImageAlphaOnly",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& image = object.AddComponent<engine::Image>();
         image.SetColor({0.2f, 0.4f, 0.6f, 1.0f});
         // The cast sends the image through the tween made for the common base class. The label
         // row below does the same, so both kinds of graphic are covered by one function.
         return Started{engine::TweenAlpha(tweens, static_cast<engine::Graphic&>(image), 0.0f, TweenSeconds), &image};
     },
     [](engine::GameObject& object) { return Of(Get<engine::Image>(object).GetColor()); },
     {0.2f, 0.4f, 0.6f, 1.0f},
     {0.2f, 0.4f, 0.6f, 0.5f},
     {0.2f, 0.4f, 0.6f, 0.0f}},
    {"LabelAlphaOnly",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& label = object.AddComponent<engine::Label>();
         label.SetColor({0.9f, 0.1f, 0.3f, 0.0f});
         // Ends at 0.8 rather than 1, so the middle is 0.4 and a tween that ignored its end value
         // would be noticed.
         return Started{engine::TweenAlpha(tweens, static_cast<engine::Graphic&>(label), 0.8f, TweenSeconds), &label};
     },
     [](engine::GameObject& object) { return Of(Get<engine::Label>(object).GetColor()); },
     {0.9f, 0.1f, 0.3f, 0.0f},
     {0.9f, 0.1f, 0.3f, 0.4f},
     {0.9f, 0.1f, 0.3f, 0.8f}},
    {"LabelFontSize",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& label = object.AddComponent<engine::Label>();
         label.fontSize = 20.0f;
         return Started{engine::TweenFontSize(tweens, label, 40.0f, TweenSeconds), &label};
     },
     [](engine::GameObject& object) { return Of(Get<engine::Label>(object).fontSize); }, Of(20.0f), Of(30.0f),
     Of(40.0f)},
    {"AnchoredPosition",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& rect = object.AddComponent<engine::RectTransform>();
         rect.SetAnchoredPosition({10.0f, 20.0f});
         // One axis rises and the other falls below zero: x is midway between 10 and 110 at 60, y
         // midway between 20 and -30 at -5.
         return Started{engine::TweenAnchoredPosition(tweens, rect, {110.0f, -30.0f}, TweenSeconds), &rect};
     },
     [](engine::GameObject& object) { return Of(Get<engine::RectTransform>(object).AnchoredPosition()); },
     Of(engine::Vector2{10.0f, 20.0f}), Of(engine::Vector2{60.0f, -5.0f}), Of(engine::Vector2{110.0f, -30.0f})},
    {"AnchoredXKeepsY",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& rect = object.AddComponent<engine::RectTransform>();
         rect.SetAnchoredPosition({10.0f, 20.0f});
         // Moves x from 10 to -30, with -10 half way, while y has to stay at 20 in all three
         // readings.
         return Started{engine::TweenAnchoredX(tweens, rect, -30.0f, TweenSeconds), &rect};
     },
     [](engine::GameObject& object) { return Of(Get<engine::RectTransform>(object).AnchoredPosition()); },
     Of(engine::Vector2{10.0f, 20.0f}), Of(engine::Vector2{-10.0f, 20.0f}), Of(engine::Vector2{-30.0f, 20.0f})},
    {"AnchoredYKeepsX",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& rect = object.AddComponent<engine::RectTransform>();
         rect.SetAnchoredPosition({10.0f, 20.0f});
         return Started{engine::TweenAnchoredY(tweens, rect, 60.0f, TweenSeconds), &rect};
     },
     [](engine::GameObject& object) { return Of(Get<engine::RectTransform>(object).AnchoredPosition()); },
     Of(engine::Vector2{10.0f, 20.0f}), Of(engine::Vector2{10.0f, 40.0f}), Of(engine::Vector2{10.0f, 60.0f})},
    {"AnchorMin",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& rect = object.AddComponent<engine::RectTransform>();
         // The other anchor stays at {1, 1}, and the tween's end of {0.5, 1} does not pass it, so
         // the minimum remains at or below the maximum. The next row keeps to the same rule from
         // the other side.
         rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
         return Started{engine::TweenAnchorMin(tweens, rect, {0.5f, 1.0f}, TweenSeconds), &rect};
     },
     [](engine::GameObject& object) { return Of(Get<engine::RectTransform>(object).AnchorMin()); },
     Of(engine::Vector2{0.0f, 0.0f}), Of(engine::Vector2{0.25f, 0.5f}), Of(engine::Vector2{0.5f, 1.0f})},
    {"AnchorMax",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& rect = object.AddComponent<engine::RectTransform>();
         rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
         return Started{engine::TweenAnchorMax(tweens, rect, {0.5f, 0.0f}, TweenSeconds), &rect};
     },
     [](engine::GameObject& object) { return Of(Get<engine::RectTransform>(object).AnchorMax()); },
     Of(engine::Vector2{1.0f, 1.0f}), Of(engine::Vector2{0.75f, 0.5f}), Of(engine::Vector2{0.5f, 0.0f})},
    {"SizeDeltaResizesTheRect",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& rect = object.AddComponent<engine::RectTransform>();
         rect.SetSizeDelta({100.0f, 100.0f});
         return Started{engine::TweenSizeDelta(tweens, rect, {200.0f, 50.0f}, TweenSeconds), &rect};
     },
     [](engine::GameObject& object) {
         // Reads the resulting rectangle instead of the size delta, so the row also shows that the
         // change reaches the layout. Half way, the width is 150 and the height 75.
         const engine::Rect rect = Get<engine::RectTransform>(object).GetRect();
         return Of(engine::Vector2{rect.width, rect.height});
     },
     Of(engine::Vector2{100.0f, 100.0f}), Of(engine::Vector2{150.0f, 75.0f}), Of(engine::Vector2{200.0f, 50.0f})},
    {"ImageFill",
     [](engine::GameObject& object, engine::Tweens& tweens) {
         auto& image = object.AddComponent<engine::Image>();
         image.SetType(engine::ImageType::Filled);
         // Sets the start explicitly, so the expected 0, 0.5 and 1 do not rest on the component's
         // default fill.
         image.SetFillAmount(0.0f);
         return Started{engine::TweenFillAmount(tweens, image, 1.0f, TweenSeconds), &image};
     },
     [](engine::GameObject& object) { return Of(Get<engine::Image>(object).fillAmount); }, Of(0.0f), Of(0.5f),
     Of(1.0f)},
};

// The text in when tells the stages apart in a failure message, since one test calls this several
// times on the same object.
void ExpectNear(const engine::Vector4& actual, const engine::Vector4& expected, const char* when)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-3f) << when << ", number " << i;
}

// The tween system is separate from the scene, so m_Scene.Step() removes destroyed components
// without moving the tweens, and Frames moves the tweens without ending a scene frame.
class UITweenTest : public ::testing::TestWithParam<UITweenCase>
{
protected:
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Tweens.Advance(FrameSeconds, FrameSeconds);
    }

    tests::TestScene m_Scene;
    engine::Tweens m_Tweens;
};

TEST_P(UITweenTest, ReachesItsMiddleAndItsEndUnderALinearEase)
{
    const UITweenCase& c = GetParam();
    engine::GameObject& object = m_Scene.Spawn("Widget");
    Started started = c.start(object, m_Tweens);
    // Set before the first advance, since the middle values hold for an even pace.
    started.tween.SetEase(engine::Ease::Linear);
    // Starting a tween must not write yet, so the component still shows the value its setup gave
    // it.
    ExpectNear(c.read(object), c.startValue, "before the first step");
    Frames(2);
    ExpectNear(c.read(object), c.middle, "half way");
    Frames(2);
    ExpectNear(c.read(object), c.end, "at the end");
    EXPECT_FALSE(started.tween.IsActive());
}

TEST_P(UITweenTest, KillingTheTargetsTweensEndsItWhereItIs)
{
    const UITweenCase& c = GetParam();
    engine::GameObject& object = m_Scene.Spawn("Widget");
    Started started = c.start(object, m_Tweens);
    ASSERT_NE(started.target, nullptr);
    // The object is asked first: a count of 0 shows that the tween is registered under its
    // component, and it leaves the tween alive for the next line.
    EXPECT_EQ(m_Tweens.KillTweensOf(object), 0u) << "the tween was taken for one of its object's";
    EXPECT_EQ(m_Tweens.KillTweensOf(*started.target), 1u);
    Frames(4);
    // The kill came before the first frame, so four frames later the start value must still be
    // there.
    ExpectNear(c.read(object), c.startValue, "after the kill");
    EXPECT_FALSE(started.tween.IsActive());
}

TEST_P(UITweenTest, EndsWithoutATouchOnceItsComponentIsDestroyed)
{
    const UITweenCase& c = GetParam();
    engine::GameObject& object = m_Scene.Spawn("Widget");
    Started started = c.start(object, m_Tweens);
    ASSERT_NE(started.target, nullptr);
    bool updatedAfter = false;
    // One frame under way, so the tween has read its start and written once before its target
    // goes.
    Frames(1);
    started.target->Destroy();
    m_Scene.Step(); // the component goes at the end of this frame
    // Attached after the component is gone, so a set flag could come only from the frame below.
    // From here on started.target points at a destroyed component and must not be used.
    started.tween.OnUpdate([&] { updatedAfter = true; });
    Frames(1); // a write now would reach freed memory
    EXPECT_FALSE(started.tween.IsActive());
    EXPECT_FALSE(updatedAfter);
    EXPECT_EQ(m_Tweens.ActiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Targets, UITweenTest, ::testing::ValuesIn(UITweenCases),
                         [](const ::testing::TestParamInfo<UITweenCase>& testInfo) {
                             // The row's name becomes part of the test name, so it must be unique
                             // in the table and made of letters and digits.
                             return std::string(testInfo.param.name);
                         });

TEST(UITweens, AnAlphaTweenKeepsATintChangedWhileItRuns)
{
    tests::TestScene scene;
    engine::Tweens tweens;
    auto& image = scene.Spawn("Icon").AddComponent<engine::Image>();
    auto& label = scene.Spawn("Caption").AddComponent<engine::Label>();
    // The casts give both pointers one type, which the braced list needs, and let the loop treat
    // image and label alike.
    for (engine::Graphic* graphic : {static_cast<engine::Graphic*>(&image), static_cast<engine::Graphic*>(&label)})
    {
        SCOPED_TRACE(graphic->Owner().Name());
        graphic->SetColor({0.2f, 0.4f, 0.6f, 1.0f});
        engine::TweenAlpha(tweens, *graphic, 0.0f, TweenSeconds).SetEase(engine::Ease::Linear);
        // One advance worth two frames lands half way, at alpha 0.5.
        tweens.Advance(2.0f * FrameSeconds, 2.0f * FrameSeconds);
        // Passing the current alpha back in changes the tint alone and leaves the fade where the
        // tween put it.
        graphic->SetColor({1.0f, 0.0f, 0.0f, graphic->Alpha()}); // the disabled tint, say, set half way
        tweens.Advance(2.0f * FrameSeconds, 2.0f * FrameSeconds);
        // The new red must survive with alpha at 0. A tween that kept the colour it read at its
        // start would bring back 0.2, 0.4, 0.6.
        ExpectNear(Of(graphic->GetColor()), {1.0f, 0.0f, 0.0f, 0.0f}, "at the end");
    }
}

} // namespace
