/*
 * Checks the small helpers for vectors, colours, timestamps and object bounds. Pure functions are
 * mostly run through tables whose rows hold a name, the input or result, and the expected value;
 * the loop puts the name into the failure trace. The bounds tests instead build a small object
 * tree in a test scene and compare box corners worked out by hand. Comparisons are exact where the
 * numbers are exact in float and use a tolerance where roots or rotations bring in rounding.
 */
#include "core/Color32Ex.h"
#include "core/ColorEx.h"
#include "core/GeometryHelpers.h"
#include "core/TypeExtensions.h"
#include "core/VectorEx.h"
#include "engine/math/Bounds.h"
#include "engine/math/Math.h"
#include "engine/object/GameObject.h"
#include "engine/render/Renderer.h"

#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>

namespace
{

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using zentu::VectorEx;

// Absolute, not relative. The largest coordinates here are about 100, where neighbouring floats
// lie less than 0.00001 apart, so this leaves room for rounding from rotations.
constexpr float Tolerance = 1e-4f;
// sin and cos of 45 degrees.
const float Diagonal = std::sqrt(0.5f);

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    // The checks below fail with the line numbers of this helper, so the trace tells which vector
    // was being compared.
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, Tolerance);
    EXPECT_NEAR(actual.y, expected.y, Tolerance);
    EXPECT_NEAR(actual.z, expected.z, Tolerance);
}

// Compares corners instead of centre and size, so a failure names the side of the box that is off.
void ExpectBox(const engine::Bounds& actual, const Vector3& min, const Vector3& max)
{
    ExpectNear(actual.Min(), min, "min corner");
    ExpectNear(actual.Max(), max, "max corner");
}

// Results of every kind widened to four components, so one table holds 2D, 3D and 4D cases.
Vector4 Widen(const Vector2& v)
{
    // The padding is part of the comparison: expected values of 2D rows end in two zeros, those of
    // 3D rows in one.
    return {v.x, v.y, 0.0f, 0.0f};
}
Vector4 Widen(const Vector3& v)
{
    return {v.x, v.y, v.z, 0.0f};
}

// The result is computed while the table is being built, so helpers with different signatures fit
// into one row type.
struct VectorCase
{
    const char* name;
    Vector4 actual;
    Vector4 expected;
};

// The inputs have a different number in each component, so a swapped or overwritten one shows. In
// ReplaceYW(quad, 7, 8) the first argument goes to y and the second to w, giving (1, 7, 3, 8).
TEST(VectorExTest, EachOperationTouchesOnlyItsComponents)
{
    const Vector2 flat(1.0f, 2.0f);
    const Vector3 point(1.0f, 2.0f, 3.0f);
    const Vector4 quad(1.0f, 2.0f, 3.0f, 4.0f);
    const VectorCase cases[] = {
        {"2D AddX", Widen(VectorEx::AddX(flat, 10.0f)), {11, 2, 0, 0}},
        {"2D AddY", Widen(VectorEx::AddY(flat, 10.0f)), {1, 12, 0, 0}},
        {"2D ReplaceX", Widen(VectorEx::ReplaceX(flat, 7.0f)), {7, 2, 0, 0}},
        {"2D ReplaceY", Widen(VectorEx::ReplaceY(flat, 7.0f)), {1, 7, 0, 0}},
        {"2D MultiplyXY", Widen(VectorEx::MultiplyXY(flat, 2.0f)), {2, 4, 0, 0}},
        {"3D ReplaceX", Widen(VectorEx::ReplaceX(point, 5.0f)), {5, 2, 3, 0}},
        {"3D ReplaceY of (1, 2, 3) with 5", Widen(VectorEx::ReplaceY(point, 5.0f)), {1, 5, 3, 0}},
        {"3D ReplaceZ", Widen(VectorEx::ReplaceZ(point, 5.0f)), {1, 2, 5, 0}},
        {"3D ReplaceXY", Widen(VectorEx::ReplaceXY(point, 7.0f, 8.0f)), {7, 8, 3, 0}},
        {"3D ReplaceYZ", Widen(VectorEx::ReplaceYZ(point, 7.0f, 8.0f)), {1, 7, 8, 0}},
        {"3D AddX", Widen(VectorEx::AddX(point, 10.0f)), {11, 2, 3, 0}},
        {"3D AddY", Widen(VectorEx::AddY(point, 10.0f)), {1, 12, 3, 0}},
        {"3D AddZ", Widen(VectorEx::AddZ(point, 10.0f)), {1, 2, 13, 0}},
        {"3D MultiplyXY of (1, 2, 3) by 2 keeps z", Widen(VectorEx::MultiplyXY(point, 2.0f)), {2, 4, 3, 0}},
        {"4D ReplaceX", VectorEx::ReplaceX(quad, 9.0f), {9, 2, 3, 4}},
        {"4D ReplaceZ", VectorEx::ReplaceZ(quad, 9.0f), {1, 2, 9, 4}},
        {"4D ReplaceW", VectorEx::ReplaceW(quad, 9.0f), {1, 2, 3, 9}},
        {"4D ReplaceXZ", VectorEx::ReplaceXZ(quad, 7.0f, 8.0f), {7, 2, 8, 4}},
        {"4D ReplaceYW", VectorEx::ReplaceYW(quad, 7.0f, 8.0f), {1, 7, 3, 8}},
    };
    for (const VectorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Small whole numbers are exact in float, so no tolerance is needed.
        EXPECT_EQ(c.actual, c.expected);
    }
}

// Only x and z count: 3 * 3 + 4 * 4 = 25, with root 5. The height difference of 14 would add 196
// if it were taken in.
TEST(VectorExTest, PlanarDistanceIgnoresHeight)
{
    const Vector3 ground(0.0f, 10.0f, 0.0f);
    const Vector3 target(3.0f, -4.0f, 4.0f);
    EXPECT_FLOAT_EQ(VectorEx::PlanarDistanceSqr(ground, target), 25.0f);
    EXPECT_FLOAT_EQ(VectorEx::PlanarDistance(ground, target), 5.0f);
}

struct ClampCase
{
    const char* name;
    Vector3 vector;
    float minLength;
    float maxLength;
    Vector3 expected;
};

// (3, 0, 4) has length 5, which keeps the scaling simple: a maximum of 2 multiplies by 0.4 to
// (1.2, 0, 1.6), and a minimum of 6 by 1.2 to (3.6, 0, 4.8). With crossed bounds of 8 and 2 the
// result has length 2. A zero vector has no direction to lengthen along, so the minimum does not
// apply to it.
TEST(VectorExTest, ClampMagnitudeKeepsTheLengthWithinBounds)
{
    const ClampCase cases[] = {
        {"longer than the maximum is shortened", {3, 0, 4}, 1.0f, 2.0f, {1.2f, 0, 1.6f}},
        {"shorter than the minimum is lengthened", {3, 0, 4}, 6.0f, 10.0f, {3.6f, 0, 4.8f}},
        {"within the bounds is kept", {3, 0, 4}, 1.0f, 10.0f, {3, 0, 4}},
        {"exactly the maximum is kept", {3, 0, 4}, 1.0f, 5.0f, {3, 0, 4}},
        {"the maximum wins when the bounds cross", {3, 0, 4}, 8.0f, 2.0f, {1.2f, 0, 1.6f}},
        {"a zero vector stays zero", {0, 0, 0}, 1.0f, 2.0f, {0, 0, 0}},
    };
    for (const ClampCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vector3 clamped = VectorEx::ClampMagnitude(c.vector, c.minLength, c.maxLength);
        // Dividing by the length of the zero vector would give NaN; this check names that cause
        // directly.
        EXPECT_FALSE(engine::IsNaN(clamped));
        ExpectNear(clamped, c.expected, "clamped vector");
    }
}

TEST(ColorExTest, ReplacingAChannelKeepsTheOthers)
{
    const engine::Color32 bytes{10, 20, 30, 255};
    EXPECT_EQ(zentu::Color32Ex::ReplaceA(bytes, 128), (engine::Color32{10, 20, 30, 128}));
    EXPECT_EQ(zentu::Color32Ex::ReplaceR(bytes, 1), (engine::Color32{1, 20, 30, 255}));
    EXPECT_EQ(zentu::Color32Ex::ReplaceG(bytes, 1), (engine::Color32{10, 1, 30, 255}));
    EXPECT_EQ(zentu::Color32Ex::ReplaceB(bytes, 1), (engine::Color32{10, 20, 1, 255}));

    // Quarters and halves have exact float forms, so the channels can be compared with ==.
    const engine::Color tint{0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_EQ(zentu::ColorEx::ReplaceA(tint, 0.5f), (engine::Color{0.25f, 0.5f, 0.75f, 0.5f}));
    EXPECT_EQ(zentu::ColorEx::ReplaceR(tint, 0.0f), (engine::Color{0.0f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(zentu::ColorEx::ReplaceG(tint, 0.0f), (engine::Color{0.25f, 0.0f, 0.75f, 1.0f}));
    EXPECT_EQ(zentu::ColorEx::ReplaceB(tint, 0.0f), (engine::Color{0.25f, 0.5f, 0.0f, 1.0f}));
}

struct TimestampCase
{
    const char* name;
    std::chrono::sys_time<std::chrono::milliseconds> time;
    std::int64_t expected;
};

// Rounding towards zero differs from rounding down only before the epoch: -0.5 s becomes 0 and
// -1.5 s becomes -1, where rounding down would give -1 and -2. The last row is 2^31, one more than
// a signed 32-bit integer can hold.
TEST(TypeExtensionsTest, ToTimestampCountsWholeSecondsTowardsZero)
{
    using namespace std::chrono;
    using namespace std::chrono_literals;
    // Base for the times before the epoch: adding 23:59:59.5 to it lands half a second before
    // 1970.
    const sys_days lastDayOf1969{1969y / December / 31};
    const TimestampCase cases[] = {
        {"the epoch", sys_days{1970y / January / 1}, 0},
        {"one day after the epoch", sys_days{1970y / January / 2}, 86400},
        {"half a second before the epoch", lastDayOf1969 + 23h + 59min + 59s + 500ms, 0},
        {"one second before the epoch", lastDayOf1969 + 23h + 59min + 59s, -1},
        {"a second and a half before the epoch", lastDayOf1969 + 23h + 59min + 58s + 500ms, -1},
        {"a fraction after a whole second", sys_days{2024y / March / 1} + 12h + 999ms, 1709294400},
        {"past the 32-bit range", sys_days{2038y / January / 19} + 3h + 14min + 8s, 2147483648},
    };
    for (const TimestampCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zentu::TypeExtensions::ToTimestamp(c.time), c.expected);
    }
}

TEST(TypeExtensionsTest, ToTimestampTakesAnyClockPrecision)
{
    using namespace std::chrono;
    using namespace std::chrono_literals;
    // A fixed moment in the system clock's own type, whose tick length depends on the platform.
    // The 1500 ms past noon count as one whole second, hence the 401 at the end.
    const system_clock::time_point now = sys_days{2024y / March / 1} + 12h + 1500ms;
    EXPECT_EQ(zentu::TypeExtensions::ToTimestamp(now), 1709294401);
    EXPECT_EQ(zentu::TypeExtensions::ToTimestamp(sys_seconds{-90s}), -90);
}

// A local_time carries no time zone, so its count is taken as it stands: local noon gives the same
// 1709294400 as noon UTC, whatever zone the machine is in. Fractions before the epoch again go
// towards zero.
TEST(TypeExtensionsTest, ToTimestampCountsALocalTimeAsIfItWereUtc)
{
    using namespace std::chrono;
    using namespace std::chrono_literals;
    const local_time<milliseconds> noon = local_days{2024y / March / 1} + 12h + 250ms;
    EXPECT_EQ(zentu::TypeExtensions::ToTimestamp(noon), 1709294400);
    const local_time<milliseconds> beforeEpoch = local_days{1969y / December / 31} + 23h + 59min + 59s + 500ms;
    EXPECT_EQ(zentu::TypeExtensions::ToTimestamp(beforeEpoch), 0);
}

class GeometryHelpersTest : public ::testing::Test
{
protected:
    // A renderer boxing size (world units) around the object's origin.
    static engine::Renderer& AddBox(engine::GameObject& object, const Vector3& size)
    {
        auto& renderer = object.AddComponent<engine::Renderer>();
        // The second argument is the full size, so the box reaches half of it to each side: size 2
        // at z = 5 covers z from 4 to 6.
        renderer.localBounds = engine::Bounds(Vector3(0.0f), size);
        return renderer;
    }

    tests::TestScene m_Scene;
};

TEST_F(GeometryHelpersTest, RendererWorldBoundsEncloseTheScaledAndRotatedBox)
{
    engine::GameObject& turret = m_Scene.Spawn("Turret");
    turret.GetTransform().SetPosition(Vector3(10.0f, 0.0f, 0.0f));
    turret.GetTransform().SetEulerAngles(Vector3(0.0f, 45.0f, 0.0f));
    engine::GameObject& barrel = turret.CreateChild("Barrel");
    // The scale is on the child and the yaw on the parent, so the box is stretched along its own x
    // before it is turned; the other order would give different corners.
    barrel.GetTransform().SetLocalScale(Vector3(2.0f, 1.0f, 1.0f));
    auto& renderer = barrel.AddComponent<engine::Renderer>();
    // Starts at the barrel's origin instead of being centred on it, so the rotation has to move
    // the box's centre as well as widen its extents.
    renderer.localBounds = engine::Bounds::FromMinMax(Vector3(0.0f, -1.0f, -1.0f), Vector3(2.0f, 1.0f, 1.0f));

    // Scaled to x in [0, 4], then yawed 45 degrees (+X turns towards -Z), then moved 10 along x.
    ExpectBox(renderer.WorldBounds(), Vector3(10.0f - Diagonal, -1.0f, -5.0f * Diagonal),
              Vector3(10.0f + 5.0f * Diagonal, 1.0f, Diagonal));
}

// The two helpers differ without a renderer: GetRenderBounds gives an empty box at the world
// origin, GetBounds an empty box at the object's position.
TEST_F(GeometryHelpersTest, ObjectWithoutRendererHasThePointAtItsPosition)
{
    engine::GameObject& marker = m_Scene.Spawn("Marker");
    marker.GetTransform().SetPosition(Vector3(7.0f, 8.0f, 9.0f));

    ExpectBox(zentu::GeometryHelpers::GetRenderBounds(marker), Vector3(0.0f), Vector3(0.0f));
    ExpectBox(zentu::GeometryHelpers::GetBounds(marker), Vector3(7.0f, 8.0f, 9.0f), Vector3(7.0f, 8.0f, 9.0f));
}

TEST_F(GeometryHelpersTest, ObjectWithAWideRendererIsBoundByItAlone)
{
    engine::GameObject& crate = m_Scene.Spawn("Crate");
    crate.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 5.0f));
    AddBox(crate, Vector3(2.0f));
    engine::GameObject& lid = crate.CreateChild("Lid");
    // Far enough up to be noticed: if the lid were taken in, the top of the box would be at 20.5
    // instead of 1.
    lid.GetTransform().SetLocalPosition(Vector3(0.0f, 20.0f, 0.0f));
    AddBox(lid, Vector3(1.0f));

    ExpectBox(zentu::GeometryHelpers::GetBounds(crate), Vector3(-1.0f, -1.0f, 4.0f), Vector3(1.0f, 1.0f, 6.0f));
}

// The squad has no renderer, so its box starts as the point (100, 0, 0) and grows by the boxes of
// its children, going down through the backpack, which has none either.
TEST_F(GeometryHelpersTest, ObjectWithoutWidthTakesInItsChildren)
{
    engine::GameObject& squad = m_Scene.Spawn("Squad");
    squad.GetTransform().SetPosition(Vector3(100.0f, 0.0f, 0.0f));

    // Yawed 90 degrees, so its tripled x becomes the z extent: x in [101, 103], z in [-3, 3].
    engine::GameObject& hero = squad.CreateChild("Hero");
    hero.GetTransform().SetLocalPosition(Vector3(2.0f, 0.0f, 0.0f));
    hero.GetTransform().SetLocalEulerAngles(Vector3(0.0f, 90.0f, 0.0f));
    hero.GetTransform().SetLocalScale(Vector3(3.0f, 1.0f, 1.0f));
    AddBox(hero, Vector3(2.0f));

    // No renderer of its own: its box starts at (100, 0, -5) and takes in its two children.
    engine::GameObject& backpack = squad.CreateChild("Backpack");
    backpack.GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, -5.0f));
    engine::GameObject& canteen = backpack.CreateChild("Canteen");
    canteen.GetTransform().SetLocalPosition(Vector3(0.0f, 4.0f, 0.0f));
    AddBox(canteen, Vector3(1.0f));
    engine::GameObject& radio = backpack.CreateChild("Radio");
    radio.GetTransform().SetLocalPosition(Vector3(-6.0f, 0.0f, 0.0f));
    AddBox(radio, Vector3(1.0f));

    // A flat renderer still stands for its object: the far flag under it is not looked at.
    engine::GameObject& banner = squad.CreateChild("Banner");
    banner.GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, 1.0f));
    AddBox(banner, Vector3(0.0f, 2.0f, 2.0f));
    engine::GameObject& flag = banner.CreateChild("Flag");
    // Would push the squad's maximum x to 150.5 if it were counted.
    flag.GetTransform().SetLocalPosition(Vector3(50.0f, 0.0f, 0.0f));
    AddBox(flag, Vector3(1.0f));

    // The canteen covers x 99.5 to 100.5 and y 3.5 to 4.5, the radio x 93.5 to 94.5 and y -0.5 to
    // 0.5; both cover z -5.5 to -4.5.
    ExpectBox(zentu::GeometryHelpers::GetBounds(backpack), Vector3(93.5f, -0.5f, -5.5f), Vector3(100.5f, 4.5f, -4.5f));
    // The radio sets the minimum x, the hero the maximum x and z, the canteen the maximum y, and
    // the backpack's children the minimum z. The minimum y of -1 comes from the hero and the
    // banner.
    ExpectBox(zentu::GeometryHelpers::GetBounds(squad), Vector3(93.5f, -1.0f, -5.5f), Vector3(103.0f, 4.5f, 3.0f));
}

} // namespace
