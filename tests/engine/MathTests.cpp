/*
 * Checks the engine's math functions against values worked out by hand: rotations, angles, scalar
 * helpers, damping, vectors, bounds and rectangles. Small helpers compare vectors, rotations and
 * angles within a tolerance and return assertion results that print both sides. Larger groups are
 * tables of named cases fed to one parameterised test, while smaller ones loop over a local table
 * or pass a list to ExpectAll. Together the cases fix the conventions callers rely on, such as the
 * signs of turns, the order of Euler angles and the results for zero, NaN and oversized input.
 */
#include "engine/math/Bounds.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>

namespace engine
{
namespace
{

// Back, Left and Down are the negatives of Forward, Right and Up, written as plain numbers so that
// expected values do not depend on the engine's own negation.
constexpr Vector3 Back()
{
    return Vector3(0.0f, 0.0f, -1.0f);
}
constexpr Vector3 Left()
{
    return Vector3(-1.0f, 0.0f, 0.0f);
}
constexpr Vector3 Down()
{
    return Vector3(0.0f, -1.0f, 0.0f);
}

std::string Describe(const Vector3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// The tolerance limits the distance between the two points, not each component. NaN is refused
// explicitly, and the message shows both vectors, which a bare comparison inside EXPECT_TRUE would
// not.
testing::AssertionResult VectorsNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    if (!IsNaN(actual) && Distance(actual, expected) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << Describe(actual) << ", expected " << Describe(expected);
}

// Compares by the angle between the rotations, so q and -q count as equal, as they turn vectors in
// the same way. Comparing components would reject that pair.
testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected, float degrees = 1e-3f)
{
    if (IsNaN(actual))
        return testing::AssertionFailure() << "got NaN";
    const float apart = Angle(actual, expected);
    if (apart <= degrees)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "rotations are " << apart << " degrees apart; got Euler "
                                       << Describe(ToEuler(actual)) << ", expected " << Describe(ToEuler(expected));
}

// Angles compared round the circle, so 359.9999 matches 0.
testing::AssertionResult AnglesNear(float actual, float expected, float tolerance)
{
    // Wrapping the difference matters near zero: 359.9999 against 0 is a turn of about -0.0001
    // degrees, not of almost 360.
    if (!std::isnan(actual) && std::fabs(DeltaAngle(expected, actual)) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << actual << " degrees, expected " << expected;
}

// A computed value beside the value worked out by hand.
struct ScalarCase
{
    const char* name;
    // Computed while the table is being built, before ExpectAll looks at the first case.
    float actual;
    float expected;
};

// The trace adds the case name to a failure, since the check itself sits on one shared line. A
// tolerance of zero asks for exact equality.
void ExpectAll(std::initializer_list<ScalarCase> cases, float tolerance = 1e-5f)
{
    for (const ScalarCase& scalarCase : cases)
    {
        SCOPED_TRACE(scalarCase.name);
        EXPECT_NEAR(scalarCase.actual, scalarCase.expected, tolerance);
    }
}

// Supplies the name of a parameterised test. GoogleTest accepts letters, digits and underscores
// there and wants names unique within a suite, so those tables use names without spaces.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// Failure messages name the case instead of dumping its bytes.
template <typename Case>
requires requires(const Case& named)
{
    // The constraint takes this template out of overload resolution for types without a name
    // member. Where a case type also has its own non-template PrintTo, that one is preferred.
    named.name;
}
void PrintTo(const Case& namedCase, std::ostream* stream)
{
    *stream << namedCase.name;
}

// Handedness and Euler order

struct EulerCase
{
    const char* name;
    // Pitch, yaw and roll in degrees, held in x, y and z.
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

void PrintTo(const EulerCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class MathEulerConvention : public testing::TestWithParam<EulerCase>
{
};

TEST_P(MathEulerConvention, RotatesAxesAsDocumented)
{
    const EulerCase& eulerCase = GetParam();
    // With yaw 90 and roll 90, roll first takes Right to Up and yaw leaves Up alone. Yaw first
    // would take Right to Back, which roll about the forward axis cannot move. With pitch and yaw
    // at 90, Up goes to Forward and then to Right.
    EXPECT_TRUE(VectorsNear(Euler(eulerCase.euler) * eulerCase.input, eulerCase.expected));
}

// The last three tell the order apart: any other order of roll, pitch and yaw sends the input elsewhere.
INSTANTIATE_TEST_SUITE_P(Math, MathEulerConvention,
                         testing::Values(EulerCase{"PositiveYawTurnsForwardToRight", {0, 90, 0}, Forward(), Right()},
                                         EulerCase{"PositiveYawTurnsRightToBack", {0, 90, 0}, Right(), Back()},
                                         EulerCase{"NegativeYawTurnsForwardToLeft", {0, -90, 0}, Forward(), Left()},
                                         EulerCase{"PositivePitchTurnsForwardDown", {90, 0, 0}, Forward(), Down()},
                                         EulerCase{"PositivePitchTurnsUpToForward", {90, 0, 0}, Up(), Forward()},
                                         EulerCase{"PositiveRollTurnsRightToUp", {0, 0, 90}, Right(), Up()},
                                         EulerCase{"PositiveRollTurnsUpToLeft", {0, 0, 90}, Up(), Left()},
                                         EulerCase{"RollAppliesBeforeYaw", {0, 90, 90}, Right(), Up()},
                                         EulerCase{"PitchAppliesBeforeYaw", {90, 90, 0}, Up(), Right()},
                                         EulerCase{"RollAppliesBeforePitch", {90, 0, 90}, Right(), Forward()}),
                         CaseName<EulerCase>);

// ToEuler

struct ToEulerCase
{
    const char* name;
    Vector3 euler;
    Vector3 expected;
};

void PrintTo(const ToEulerCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class MathToEuler : public testing::TestWithParam<ToEulerCase>
{
};

// Goes from angles to a rotation and back. The table keeps pitch inside a quarter turn either way,
// where one set of wrapped angles describes each rotation, so the angles themselves can be
// compared.
TEST_P(MathToEuler, GivesBackTheAnglesWrappedIntoOneTurn)
{
    const ToEulerCase& eulerCase = GetParam();
    const Vector3 result = ToEuler(Euler(eulerCase.euler));
    for (int axis = 0; axis < 3; ++axis)
    {
        SCOPED_TRACE(axis);
        // AnglesNear accepts -30 for 330 and 360 for 0, so the half-open range from 0 to 360 needs
        // checks of its own.
        EXPECT_GE(result[axis], 0.0f);
        EXPECT_LT(result[axis], 360.0f);
        EXPECT_TRUE(AnglesNear(result[axis], eulerCase.expected[axis], 2e-3f));
    }
}

// Expected angles are the inputs brought into one turn: yaw 400 becomes 40, roll -10 becomes 350
// and pitch -89.5 becomes 270.5.
INSTANTIATE_TEST_SUITE_P(Math, MathToEuler,
                         testing::Values(ToEulerCase{"Zero", {0, 0, 0}, {0, 0, 0}},
                                         ToEulerCase{"AllPositive", {10, 20, 30}, {10, 20, 30}},
                                         ToEulerCase{"NegativePitchWraps", {-30, 0, 0}, {330, 0, 0}},
                                         ToEulerCase{"NegativeYawWraps", {0, -90, 0}, {0, 270, 0}},
                                         ToEulerCase{"NegativeRollWraps", {0, 0, -45}, {0, 0, 315}},
                                         ToEulerCase{"YawPastFullTurn", {45, 400, -10}, {45, 40, 350}},
                                         ToEulerCase{"HalfTurnYaw", {0, 180, 0}, {0, 180, 0}},
                                         ToEulerCase{"Mixed", {-60, 135, 170}, {300, 135, 170}},
                                         ToEulerCase{"NearlyStraightDown", {89, 10, 20}, {89, 10, 20}},
                                         ToEulerCase{"NearlyStraightUp", {-89.5f, 200, 100}, {270.5f, 200, 100}}),
                         CaseName<ToEulerCase>);

TEST(MathToEulerSweep, AlwaysRebuildsTheSameRotationWithPitchWithinAQuarterTurn)
{
    // Pitches beyond +-90 have an equivalent with pitch inside; near +-90 yaw is ill-conditioned. Either way the
    // angles must describe the rotation they came from.
    const float pitches[] = {-180, -135, -90.001f, -90, -89.999f, -45, 0, 30, 89.999f, 90, 90.001f, 120, 180};
    // Thirteen pitches, nine yaws and seven rolls give 819 rotations. The float steps of 45 and 60
    // are exact, so both ends of each range are reached.
    for (const float pitch : pitches)
    {
        for (float yaw = -180.0f; yaw <= 180.0f; yaw += 45.0f)
        {
            for (float roll = -180.0f; roll <= 180.0f; roll += 60.0f)
            {
                SCOPED_TRACE(Describe(Vector3(pitch, yaw, roll)));
                const Quaternion rotation = Euler(pitch, yaw, roll);
                const Vector3 angles = ToEuler(rotation);
                // Compares rotations and not angles, because the angles may rightly differ: pitch
                // 120 with no yaw or roll is the same rotation as pitch 60 with yaw 180 and roll
                // 180.
                EXPECT_TRUE(SameRotation(Euler(angles), rotation, 2e-3f));
                // Wrapped into one turn, a pitch from -90 to 90 reads as 0 to 90 or 270 to 360;
                // the small margin allows for float error at the poles.
                EXPECT_TRUE(angles.x <= 90.0f + 1e-3f || angles.x >= 270.0f - 1e-3f) << angles.x;
            }
        }
    }
}

// At a pitch of exactly 90 either way, yaw and roll turn about the same line and cannot be told
// apart. The test fixes the choice: roll comes back as 0 and yaw carries the rest. For pitch -90,
// yaw 200 and roll -70 that is yaw 130.
TEST(MathToEulerGimbal, StraightUpOrDownPutsTheWholeTurnIntoYaw)
{
    struct GimbalCase
    {
        Vector3 euler;
        Vector3 expected;
    };
    // Looking straight down, roll turns the view the opposite way to yaw, so yaw 30 with roll 40 is yaw -10;
    // looking straight up they turn the same way and add.
    const GimbalCase cases[] = {
        {{90, 30, 40}, {90, 350, 0}},
        {{-90, 30, 40}, {270, 70, 0}},
        {{90, 0, 0}, {90, 0, 0}},
        {{-90, 200, -70}, {270, 130, 0}},
    };
    for (const GimbalCase& gimbalCase : cases)
    {
        SCOPED_TRACE(Describe(gimbalCase.euler));
        const Vector3 angles = ToEuler(Euler(gimbalCase.euler));
        // Stops the test here, so that a NaN is reported once and not again for each axis.
        ASSERT_FALSE(IsNaN(angles));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_TRUE(AnglesNear(angles[axis], gimbalCase.expected[axis], 1e-2f)) << "axis " << axis;
    }
}

// LookRotation

struct LookCase
{
    const char* name;
    Vector3 forward;
    Vector3 up;
    // The expected directions are unit vectors, whatever the lengths of the inputs.
    Vector3 expectedForward;
    Vector3 expectedUp;
};

void PrintTo(const LookCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class MathLookRotation : public testing::TestWithParam<LookCase>
{
};

// Forward is matched exactly in direction and up gives way: the part of up that lies along forward
// is removed and the rest is normalised. For forward (1, 1, 0), world up loses (0.5, 0.5, 0),
// which leaves (-0.5, 0.5, 0) and so (-Half, Half, 0).
TEST_P(MathLookRotation, PointsForwardAndKeepsUpAsCloseAsItCan)
{
    const LookCase& lookCase = GetParam();
    const Quaternion rotation = LookRotation(lookCase.forward, lookCase.up);
    ASSERT_FALSE(IsNaN(rotation));
    // A rotation that is not of unit length would also scale the vectors it turns.
    EXPECT_NEAR(std::sqrt(glm::dot(rotation, rotation)), 1.0f, 1e-5f);
    EXPECT_TRUE(VectorsNear(rotation * Forward(), lookCase.expectedForward));
    EXPECT_TRUE(VectorsNear(rotation * Up(), lookCase.expectedUp));
}

// The square root of one half, which is each non-zero component of a unit vector along a 45 degree
// diagonal.
constexpr float Half = 0.70710678f;

// Along up there is no roll to keep; the result is the plain pitch to that direction, as a camera looking
// straight up has its top pointing backwards.
INSTANTIATE_TEST_SUITE_P(Math, MathLookRotation,
                         testing::Values(LookCase{"AlongForwardIsIdentity", Forward(), Up(), Forward(), Up()},
                                         LookCase{"AlongRight", Right(), Up(), Right(), Up()},
                                         LookCase{"UnnormalisedForward", {0, 0, 7}, Up(), Forward(), Up()},
                                         LookCase{"RisingDiagonal", {1, 1, 0}, Up(), {Half, Half, 0}, {-Half, Half, 0}},
                                         LookCase{"DownhillSlope", {0, -1, 1}, Up(), {0, -Half, Half}, {0, Half, Half}},
                                         LookCase{"CustomUpRolls", Forward(), Right(), Forward(), Right()},
                                         LookCase{"SlantedUpIsStraightened", Forward(), {0, 1, 1}, Forward(), Up()},
                                         LookCase{"StraightUp", Up(), Up(), Up(), Back()},
                                         LookCase{"StraightDown", {0, -3, 0}, Up(), Down(), Forward()},
                                         LookCase{"ZeroUp", Right(), {0, 0, 0}, Right(), Up()}),
                         CaseName<LookCase>);

// A zero vector gives no direction to look in, so the result is no turn and not NaN.
TEST(MathLookRotationEdges, ZeroForwardIsIdentity)
{
    EXPECT_TRUE(SameRotation(LookRotation(Vector3(0.0f)), Identity()));
}

// Rebuilds a rotation from its view direction alone. This works because the angles have no roll
// and their pitch stays inside a quarter turn; beyond that the view would be upside down, and an
// upright LookRotation would differ.
TEST(MathLookRotationEdges, MatchesEulerWithoutRoll)
{
    const Vector3 angles[] = {{30, 60, 0}, {-45, -120, 0}, {10, 180, 0}, {80, 270, 0}};
    for (const Vector3& euler : angles)
    {
        SCOPED_TRACE(Describe(euler));
        EXPECT_TRUE(SameRotation(LookRotation(Euler(euler) * Forward()), Euler(euler)));
    }
}

// FromToRotation

struct FromToCase
{
    const char* name;
    Vector3 from;
    Vector3 to;
};

void PrintTo(const FromToCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class MathFromToRotation : public testing::TestWithParam<FromToCase>
{
};

// Landing on the target is not enough, as an added twist about the target direction would land
// there too. The second check rules that out by asking for a turn no larger than the angle between
// the vectors.
TEST_P(MathFromToRotation, TurnsFromOntoToByTheAngleBetween)
{
    const FromToCase& fromTo = GetParam();
    const Quaternion rotation = FromToRotation(fromTo.from, fromTo.to);
    EXPECT_TRUE(VectorsNear(rotation * Normalize(fromTo.from), Normalize(fromTo.to), 1e-4f));
    EXPECT_NEAR(Angle(Identity(), rotation), Angle(fromTo.from, fromTo.to), 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Math, MathFromToRotation,
                         testing::Values(FromToCase{"ForwardToRight", Forward(), Right()},
                                         FromToCase{"UpToForward", Up(), Forward()},
                                         FromToCase{"UnequalLengths", {0, 0, 3}, {0, 5, 5}},
                                         FromToCase{"SameDirection", {1, 2, 3}, {2, 4, 6}},
                                         FromToCase{"OppositeHorizontal", Forward(), Back()},
                                         FromToCase{"OppositeVertical", Up(), Down()},
                                         FromToCase{"NearlyOpposite", Forward(), {1e-4f, 0, -1}}),
                         CaseName<FromToCase>);

// Opposite directions leave the axis open, since a half turn about any perpendicular line fits.
// For horizontal vectors the turn goes about world up, so an upright object stays upright.
TEST(MathFromToRotationEdges, OppositeHorizontalTurnsRoundRatherThanFlipping)
{
    EXPECT_TRUE(VectorsNear(FromToRotation(Forward(), Back()) * Up(), Up()));
    EXPECT_TRUE(VectorsNear(FromToRotation(Right(), Left()) * Up(), Up()));
}

TEST(MathFromToRotationEdges, ZeroInputIsIdentity)
{
    EXPECT_TRUE(SameRotation(FromToRotation(Vector3(0.0f), Right()), Identity()));
    EXPECT_TRUE(SameRotation(FromToRotation(Right(), Vector3(0.0f)), Identity()));
}

// RotateTowards

TEST(MathRotateTowards, QuaternionStepsByAtMostTheLimit)
{
    // The quaternion form takes its limit in degrees. From a target 90 degrees away, a limit of 30
    // stops at yaw 30, and 200 lands on the target without passing it. A negative limit does not
    // turn away; the rotation stays put.
    const Quaternion target = Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(RotateTowards(Identity(), target, 30.0f), Euler(0, 30, 0)));
    EXPECT_TRUE(SameRotation(RotateTowards(Identity(), target, 200.0f), target));
    EXPECT_TRUE(SameRotation(RotateTowards(Identity(), target, -10.0f), Identity()));
    // -target is the same rotation, so the step still goes the short way.
    EXPECT_TRUE(SameRotation(RotateTowards(Identity(), -target, 45.0f), Euler(0, 45, 0)));
}

TEST(MathRotateTowards, VectorTurnsAndResizesWithinBothLimits)
{
    // 30 degrees of the 90 between them, and length 2 -> 3 of the way to 4.
    const Vector3 partial = RotateTowards(Forward() * 2.0f, Right() * 4.0f, Pi / 6.0f, 1.0f);
    // The vector form takes its angle in radians, here 30 degrees. The length is 2 + 1 = 3, so x
    // is 3 sin 30 = 1.5 and z is 3 cos 30, which is 3 * sqrt(3) / 2.
    EXPECT_TRUE(VectorsNear(partial, Vector3(1.5f, 0.0f, 3.0f * std::sqrt(3.0f) / 2.0f)));

    EXPECT_TRUE(VectorsNear(RotateTowards(Forward() * 2.0f, Right() * 4.0f, 10.0f, 10.0f), Right() * 4.0f));
    // Opposite directions turn about world up, towards the right.
    EXPECT_TRUE(VectorsNear(RotateTowards(Forward(), Back(), Pi / 2.0f, 0.0f), Right()));
    // A zero vector has no direction to turn, so it only grows towards the target.
    EXPECT_TRUE(VectorsNear(RotateTowards(Vector3(0.0f), Forward() * 5.0f, 1.0f, 2.0f), Forward() * 2.0f));
}

// Angles

struct AngleCase
{
    const char* name;
    Vector3 from;
    Vector3 to;
    // Decides just the sign: the turn is positive when the cross product of from and to points
    // along this axis.
    Vector3 axis;
    float unsignedDegrees;
    float signedDegrees;
};

void PrintTo(const AngleCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class MathAngle : public testing::TestWithParam<AngleCase>
{
};

TEST_P(MathAngle, MeasuresAndSignsTheTurn)
{
    const AngleCase& angleCase = GetParam();
    EXPECT_NEAR(Angle(angleCase.from, angleCase.to), angleCase.unsignedDegrees, 1e-3f);
    EXPECT_NEAR(SignedAngle(angleCase.from, angleCase.to, angleCase.axis), angleCase.signedDegrees, 1e-3f);
}

// Two cases take their target from Euler, which ties the sign of SignedAngle to that of yaw and
// pitch. Exactly opposite vectors give +180, and a zero vector gives 0 because it has no direction
// to measure.
INSTANTIATE_TEST_SUITE_P(
    Math, MathAngle,
    testing::Values(AngleCase{"ForwardToRightIsPositiveAboutUp", Forward(), Right(), Up(), 90, 90},
                    AngleCase{"RightToForwardIsNegativeAboutUp", Right(), Forward(), Up(), 90, -90},
                    AngleCase{"SameSignAsYaw", Forward(), Euler(0, 40, 0) * Forward(), Up(), 40, 40},
                    AngleCase{"SameSignAsPitch", Forward(), Euler(30, 0, 0) * Forward(), Right(), 30, 30},
                    AngleCase{"FortyFive", {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, 45, 45},
                    AngleCase{"UnequalLengths", {0, 0, 5}, {3, 0, 0}, Up(), 90, 90},
                    AngleCase{"Opposite", Forward(), Back(), Up(), 180, 180},
                    AngleCase{"SameDirection", {1, 2, 3}, {2, 4, 6}, Up(), 0, 0},
                    AngleCase{"ZeroVector", {0, 0, 0}, Forward(), Up(), 0, 0}),
    CaseName<AngleCase>);

// In the plane, a turn from x towards y is positive. (2, 2) lies at 45 degrees and (0, 3) at 90,
// so the signed turn is 45 whatever their lengths.
TEST(MathAngle2D, CounterClockwiseIsPositive)
{
    ExpectAll(
        {
            {"x to y", SignedAngle(Vector2(1, 0), Vector2(0, 1)), 90},
            {"y to x", SignedAngle(Vector2(0, 1), Vector2(1, 0)), -90},
            {"unequal lengths", SignedAngle(Vector2(2, 2), Vector2(0, 3)), 45},
            {"opposite", SignedAngle(Vector2(1, 0), Vector2(-1, 0)), 180},
            {"unsigned clockwise", Angle(Vector2(0, 1), Vector2(1, 0)), 90},
            {"zero vector", Angle(Vector2(0, 0), Vector2(1, 0)), 0},
        },
        1e-3f);
}

// The result is the shorter way round, from 0 to 180 degrees. The tiny turn catches a lost digit:
// the cosine of half of 0.01 degrees rounds to 1 in float, so an angle taken from that cosine
// alone would be 0 and miss by more than the tolerance.
TEST(MathAngleRotations, MeasuresTheTurnBetweenRotations)
{
    ExpectAll(
        {
            {"quarter yaw", Angle(Identity(), Euler(0, 90, 0)), 90},
            {"three quarter yaw is a quarter the other way", Angle(Identity(), Euler(0, 270, 0)), 90},
            {"q and -q are the same rotation", Angle(Euler(10, 20, 30), -Euler(10, 20, 30)), 0},
            {"tiny turns stay precise", Angle(Identity(), AngleAxis(0.01f, Up())), 0.01f},
            {"between two turns", Angle(Euler(0, 30, 0), Euler(0, -20, 0)), 50},
        },
        1e-3f);
}

TEST(MathAngleRotations, ToAngleAxisGivesTheShorterTurn)
{
    float degrees = 0.0f;
    Vector3 axis;
    // The axis goes in with length 2 and must come back with length 1.
    ToAngleAxis(AngleAxis(30.0f, Vector3(0, 2, 0)), degrees, axis);
    EXPECT_NEAR(degrees, 30.0f, 1e-3f);
    EXPECT_TRUE(VectorsNear(axis, Up()));

    // 270 degrees about up is the same rotation as 90 about down, so the axis flips when the
    // shorter turn is chosen.
    ToAngleAxis(AngleAxis(270.0f, Up()), degrees, axis);
    EXPECT_NEAR(degrees, 90.0f, 1e-3f);
    EXPECT_TRUE(VectorsNear(axis, Down()));

    // No turn has no axis of its own; the test asks just that the axis is not NaN, and callers
    // should not rely on its direction.
    ToAngleAxis(Identity(), degrees, axis);
    EXPECT_EQ(degrees, 0.0f);
    EXPECT_FALSE(IsNaN(axis));
}

// Interpolation between rotations

TEST(MathSlerp, FollowsTheShorterArcAtEvenSpeed)
{
    const Quaternion quarter = Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Slerp(Identity(), quarter, 0.5f), Euler(0, 45, 0)));
    // A quarter of the way is where even speed shows: normalised lerp would reach about 21.6
    // degrees here, not 22.5. At the midpoint the two methods agree.
    EXPECT_TRUE(SameRotation(Slerp(Identity(), quarter, 0.25f), Euler(0, 22.5f, 0)));
    EXPECT_TRUE(SameRotation(Slerp(Identity(), -quarter, 0.5f), Euler(0, 45, 0)));
    // Slerp clamps t, so 2 gives the end rotation, while the unclamped form goes on to twice the
    // angle.
    EXPECT_TRUE(SameRotation(Slerp(Identity(), quarter, 2.0f), quarter));
    EXPECT_TRUE(SameRotation(SlerpUnclamped(Identity(), quarter, 2.0f), Euler(0, 180, 0)));
    // Normalised lerp shares the ends and, by symmetry, the midpoint.
    EXPECT_TRUE(SameRotation(Lerp(Identity(), -quarter, 0.5f), Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Lerp(Identity(), quarter, -1.0f), Identity()));
}

// Scalars

TEST(MathScalar, DeltaAngleIsTheShortestSignedTurn)
{
    // The result is above -180 and at most 180, so a half turn is reported as positive in both
    // directions. From 0 to 540, dropping one whole turn leaves 180.
    ExpectAll({
        {"350 to 10 goes up through 0", DeltaAngle(350, 10), 20},
        {"10 to 350 goes down through 0", DeltaAngle(10, 350), -20},
        {"a half turn is positive", DeltaAngle(0, 180), 180},
        {"a half turn back is positive too", DeltaAngle(180, 0), 180},
        {"whole turns are ignored", DeltaAngle(720, 90), 90},
        {"negative inputs", DeltaAngle(-30, 30), 60},
        {"equal", DeltaAngle(90, 90), 0},
        {"one and a half turns", DeltaAngle(0, 540), 180},
    });
}

// Repeat gives a value from 0 up to but not including the length, for negative input too: -1 with
// length 3 becomes 2, where fmod would keep the minus sign. PingPong rises and falls over twice
// its length, so 3 with length 2 is one past the top and gives 1.
TEST(MathScalar, RepeatAndPingPongWrapNegativeInput)
{
    ExpectAll({
        {"Repeat above the range", Repeat(5, 3), 2},
        {"Repeat negative", Repeat(-1, 3), 2},
        {"Repeat negative fraction", Repeat(-0.25f, 1), 0.75f},
        {"Repeat exact multiple", Repeat(-3, 3), 0},
        {"Repeat inside", Repeat(0.5f, 1), 0.5f},
        {"PingPong rising", PingPong(1, 2), 1},
        {"PingPong at the top", PingPong(2, 2), 2},
        {"PingPong falling", PingPong(3, 2), 1},
        {"PingPong back at zero", PingPong(4, 2), 0},
        {"PingPong negative", PingPong(-1, 2), 1},
    });
}

// A negative step leaves the value where it is and does not push it away. The angle form takes the
// short way through 360: from 350 to 10 is +20, so a step of 5 gives 355, and a step of 30 returns
// 10 itself, not 370.
TEST(MathScalar, MoveTowardsStopsOnTheTarget)
{
    ExpectAll({
        {"partial step up", MoveTowards(0, 10, 3), 3},
        {"partial step down", MoveTowards(10, 0, 3), 7},
        {"overshooting step lands on target", MoveTowards(0, 10, 20), 10},
        {"negative step stays put", MoveTowards(0, 10, -5), 0},
        {"angle through 360", MoveTowardsAngle(350, 10, 5), 355},
        {"angle down through 0", MoveTowardsAngle(10, 350, 5), 5},
        {"angle within reach returns target", MoveTowardsAngle(350, 10, 30), 10},
    });
    // The points are 5 apart, so a step of 2.5 goes halfway. A step of exactly 5 must land on the
    // target itself, hence the exact comparison on the next line.
    EXPECT_TRUE(VectorsNear(MoveTowards(Vector3(0.0f), Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0)));
    EXPECT_EQ(MoveTowards(Vector3(0.0f), Vector3(3, 4, 0), 5.0f), Vector3(3, 4, 0));
}

// The reversed range gives (12 - 20) / (10 - 20) = 0.8. An empty range gives 0, where the plain
// formula would divide by zero. SmoothStep at 0.25 weighs 3 * 0.0625 - 2 * 0.015625 = 0.15625,
// which over a range of 10 is 1.5625.
TEST(MathScalar, InterpolationClampsWhereItSaysItDoes)
{
    ExpectAll({
        {"Lerp clamps t above 1", Lerp(0, 10, 1.5f), 10},
        {"Lerp clamps t below 0", Lerp(0, 10, -1), 0},
        {"LerpUnclamped extrapolates", LerpUnclamped(0, 10, 1.5f), 15},
        {"InverseLerp midpoint", InverseLerp(10, 20, 15), 0.5f},
        {"InverseLerp reversed range", InverseLerp(20, 10, 12), 0.8f},
        {"InverseLerp clamps", InverseLerp(10, 20, 30), 1},
        {"InverseLerp empty range", InverseLerp(5, 5, 7), 0},
        {"SmoothStep midpoint", SmoothStep(0, 10, 0.5f), 5},
        {"SmoothStep eases in", SmoothStep(0, 10, 0.25f), 1.5625f},
        {"SmoothStep clamps", SmoothStep(0, 10, 2), 10},
    });
}

// The allowed gap grows with the numbers: 0.5 is accepted at a million and 2 is not. Near zero a
// relative gap would shrink to nothing, so a small fixed one must remain, somewhere from 1e-7 up
// to below 1e-5.
TEST(MathScalar, ApproximatelyScalesWithMagnitude)
{
    struct Case
    {
        float a;
        float b;
        bool expected;
    };
    const Case cases[] = {
        {1.0f, 1.0f + 1e-7f, true}, {0.0f, 1e-7f, true},        {0.0f, 1e-5f, false},
        {1e6f, 1e6f + 0.5f, true},  {1e6f, 1e6f + 2.0f, false}, {-3.0f, 3.0f, false},
    };
    for (const Case& approxCase : cases)
    {
        SCOPED_TRACE(std::to_string(approxCase.a) + " vs " + std::to_string(approxCase.b));
        EXPECT_EQ(Approximately(approxCase.a, approxCase.b), approxCase.expected);
        // Swapped arguments must give the same answer, so the tolerance may not depend on one side
        // alone.
        EXPECT_EQ(Approximately(approxCase.b, approxCase.a), approxCase.expected);
    }
}

// Ties go to the even neighbour, so 1.5 and 2.5 both give 2. Converting a float outside the int
// range, or NaN, is undefined in C++; these functions give the nearest int limit or 0 instead. The
// value just under a half catches rounding done by adding 0.5 in float, which would reach 1.
TEST(MathScalar, IntegerConversions)
{
    struct Case
    {
        const char* name;
        int actual;
        int expected;
    };
    const Case cases[] = {
        {"half to even below", RoundHalfToEven(0.5f), 0},
        {"half to even above", RoundHalfToEven(1.5f), 2},
        {"half to even, not up", RoundHalfToEven(2.5f), 2},
        {"negative half to even zero", RoundHalfToEven(-0.5f), 0},
        {"negative half to even", RoundHalfToEven(-1.5f), -2},
        {"negative half, not away from zero", RoundHalfToEven(-2.5f), -2},
        {"just under a half", RoundHalfToEven(0.49999997f), 0},
        {"above a half", RoundHalfToEven(2.6f), 3},
        {"negative above a half", RoundHalfToEven(-2.6f), -3},
        {"saturates high", RoundHalfToEven(1e10f), INT_MAX},
        {"saturates low", FloorToInt(-1e10f), INT_MIN},
        {"NaN gives zero", RoundHalfToEven(std::numeric_limits<float>::quiet_NaN()), 0},
        {"ceil of negative goes up", CeilToInt(-1.5f), -1},
        {"floor of negative goes down", FloorToInt(-1.5f), -2},
        {"ceil of integer", CeilToInt(3.0f), 3},
    };
    for (const Case& intCase : cases)
    {
        SCOPED_TRACE(intCase.name);
        EXPECT_EQ(intCase.actual, intCase.expected);
    }
    // Zero counts as positive: Sign gives 1 or -1 here and not 0, so it can be used as a factor
    // without wiping out a value.
    EXPECT_EQ(Sign(0.0f), 1.0f);
    EXPECT_EQ(Sign(-0.001f), -1.0f);
}

TEST(MathScalar, RoundHalfToEvenWithDecimalsRoundsTheWrittenDecimal)
{
    ExpectAll(
        {
            {"exact half to even", RoundHalfToEven(0.125f, 2), 0.12f},
            {"exact half up to even", RoundHalfToEven(0.375f, 2), 0.38f},
            {"2.25 to even", RoundHalfToEven(2.25f, 1), 2.2f},
            {"2.35 to even although 2.35f is below it", RoundHalfToEven(2.35f, 1), 2.4f},
            {"2.45 to even", RoundHalfToEven(2.45f, 1), 2.4f},
            {"negative", RoundHalfToEven(-2.45f, 1), -2.4f},
            {"above the half", RoundHalfToEven(3.14159f, 3), 3.142f},
            {"carry into a new digit", RoundHalfToEven(9.95f, 1), 10.0f},
            {"half of the first kept digit to even zero", RoundHalfToEven(0.05f, 1), 0.0f},
            {"over half of the first kept digit", RoundHalfToEven(0.06f, 1), 0.1f},
            {"far below the last digit", RoundHalfToEven(0.004f, 1), 0.0f},
            {"more decimals than it has", RoundHalfToEven(1.5f, 5), 1.5f},
            // 131072.34f holds 131072.34375; scaling it by ten in float would round that up to a false tie.
            {"large value rounds what it holds", RoundHalfToEven(131072.34f, 1), 131072.3f},
            {"no decimals matches the integer version", RoundHalfToEven(2.5f, 0), 2.0f},
            {"tens, half to even", RoundHalfToEven(1250.0f, -2), 1200.0f},
            {"tens, above half", RoundHalfToEven(1234.5f, -1), 1230.0f},
            {"tens, half up to even", RoundHalfToEven(1235.0f, -1), 1240.0f},
        },
        0.0f);
}

// SmoothDamp

struct SmoothDampCase
{
    const char* name;
    float start;
    float target;
    // Speed at the first call, in units per second and signed: a positive value moves up, even
    // when the target lies below.
    float initialVelocity;
    float smoothTime;
    float deltaTime;
};

void PrintTo(const SmoothDampCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class MathSmoothDamp : public testing::TestWithParam<SmoothDampCase>
{
};

// Runs ten simulated seconds for each case. SmoothDamp reads and updates velocity, so the same
// variable must be passed to each call; a fresh one would restart the motion from rest each frame.
TEST_P(MathSmoothDamp, SettlesOnTheTargetWithoutPassingIt)
{
    const SmoothDampCase& dampCase = GetParam();
    // Multiplying by the direction turns a falling case into a rising one, so one inequality
    // covers both. From 10 down to -5 the factor is -1, and a value of -6 would give +1 and fail.
    const float direction = Sign(dampCase.target - dampCase.start);
    float current = dampCase.start;
    float velocity = dampCase.initialVelocity;
    for (float time = 0.0f; time < 10.0f; time += dampCase.deltaTime)
    {
        const float previous = current;
        current = SmoothDamp(current, dampCase.target, velocity, dampCase.smoothTime, dampCase.deltaTime);
        ASSERT_FALSE(std::isnan(current) || std::isnan(velocity));
        ASSERT_LE((current - dampCase.target) * direction, 0.0f) << "passed the target at " << time << " s";
        // From rest the spring only ever closes in.
        if (dampCase.initialVelocity == 0.0f)
        {
            ASSERT_GE((current - previous) * direction, 0.0f) << "moved away at " << time << " s";
        }
    }
    EXPECT_NEAR(current, dampCase.target, 1e-3f);
    EXPECT_NEAR(velocity, 0.0f, 1e-2f);
}

// The hard cases are steps five times the smooth time, a smooth time of zero, which must not
// divide by zero, and a start speed of 1000 that would carry 100 units in one step of 0.1 s
// towards a target 10 away.
INSTANTIATE_TEST_SUITE_P(Math, MathSmoothDamp,
                         testing::Values(SmoothDampCase{"FrameStepsUp", 0, 10, 0, 0.3f, 1.0f / 60.0f},
                                         SmoothDampCase{"FrameStepsDown", 10, -5, 0, 0.3f, 1.0f / 60.0f},
                                         SmoothDampCase{"StepsLongerThanSmoothTime", 0, 10, 0, 0.1f, 0.5f},
                                         SmoothDampCase{"ZeroSmoothTime", 0, 10, 0, 0, 1.0f / 60.0f},
                                         SmoothDampCase{"SlowSpring", 0, 1, 0, 1, 0.1f},
                                         SmoothDampCase{"RushingTowardsTarget", 0, 10, 1000, 0.3f, 0.1f},
                                         SmoothDampCase{"StartsMovingAway", 0, 10, -30, 0.3f, 1.0f / 60.0f}),
                         CaseName<SmoothDampCase>);

// The target is far enough off for the cap to govern the chase. The cap is checked on the distance
// really covered in each frame, with a margin of a thousandth for float rounding.
TEST(MathSmoothDampEdges, MaxSpeedCapsTheChase)
{
    float current = 0.0f;
    float velocity = 0.0f;
    const float deltaTime = 1.0f / 60.0f;
    for (int frame = 0; frame < 180; ++frame)
    {
        const float previous = current;
        current = SmoothDamp(current, 100.0f, velocity, 0.5f, deltaTime, 4.0f);
        ASSERT_LE((current - previous) / deltaTime, 4.0f * 1.001f) << "frame " << frame;
    }
    // Three seconds at up to 4 units per second, most of it near full speed.
    EXPECT_LE(current, 12.0f);
    // The lower limit shows that the value really chases; a function that barely moved would meet
    // the cap as well.
    EXPECT_GT(current, 9.0f);
}

// A frame of no time, as under a stopped clock, must keep the speed too, so the motion resumes as
// it was. A speed found by dividing by the step would be NaN here.
TEST(MathSmoothDampEdges, AZeroStepChangesNothing)
{
    float velocity = 2.0f;
    EXPECT_FLOAT_EQ(SmoothDamp(3.0f, 10.0f, velocity, 0.3f, 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(velocity, 2.0f);
}

// Vectors

TEST(MathVector, DegenerateInputsNeverGiveNaN)
{
    const Vector3 zero(0.0f);
    EXPECT_EQ(Normalize(zero), zero);
    // A length this small is treated as zero, because dividing by it would turn rounding noise
    // into a direction.
    EXPECT_EQ(Normalize(Vector3(1e-6f, 0.0f, 0.0f)), zero);
    EXPECT_EQ(Normalize(Vector2(0.0f)), Vector2(0.0f));
    EXPECT_EQ(Project(Vector3(1, 2, 3), zero), zero);
    EXPECT_EQ(ClampMagnitude(zero, 1.0f, 2.0f), zero);
    EXPECT_FALSE(IsNaN(Normalize(Quaternion(0, 0, 0, 0))));
    EXPECT_FALSE(IsNaN(Inverse(Quaternion(0, 0, 0, 0))));
    EXPECT_FALSE(IsNaN(AngleAxis(45.0f, zero)));
    EXPECT_FALSE(IsNaN(Slerp(Identity(), Identity(), 0.5f)));
    EXPECT_FALSE(IsNaN(RotateTowards(zero, zero, 1.0f, 1.0f)));
    // Shows that IsNaN notices a single bad component; without that, the checks above would prove
    // nothing.
    EXPECT_TRUE(IsNaN(Vector3(0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f)));
}

TEST(MathVector, NormalizeAndProject)
{
    EXPECT_TRUE(VectorsNear(Normalize(Vector3(3, 4, 0)), Vector3(0.6f, 0.8f, 0)));
    // The vector projected onto need not be of unit length: 8 / 4 times (0, 2, 0) is (0, 4, 0).
    // ProjectOnPlane keeps the remainder, (3, 0, 5).
    EXPECT_TRUE(VectorsNear(Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0)));
    EXPECT_TRUE(VectorsNear(ProjectOnPlane(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(3, 0, 5)));
}

TEST(MathVector, ClampMagnitudeKeepsDirection)
{
    struct Case
    {
        const char* name;
        Vector3 actual;
        Vector3 expected;
    };
    // (3, 4, 0) has length 5, so a limit of 2 scales it by 0.4 to (1.2, 1.6, 0). With three
    // arguments the middle one is a least length, and 0.5 is stretched to 1. If the least length
    // exceeds the greatest, the greatest applies.
    const Case cases[] = {
        {"too long", ClampMagnitude(Vector3(3, 4, 0), 2.0f), Vector3(1.2f, 1.6f, 0)},
        {"short enough", ClampMagnitude(Vector3(3, 4, 0), 10.0f), Vector3(3, 4, 0)},
        {"too short is lengthened", ClampMagnitude(Vector3(0.3f, 0.4f, 0), 1.0f, 2.0f), Vector3(0.6f, 0.8f, 0)},
        {"too long for the range", ClampMagnitude(Vector3(6, 8, 0), 1.0f, 2.0f), Vector3(1.2f, 1.6f, 0)},
        {"inside the range", ClampMagnitude(Vector3(0, 1.5f, 0), 1.0f, 2.0f), Vector3(0, 1.5f, 0)},
        {"max wins when they cross", ClampMagnitude(Vector3(0, 5, 0), 3.0f, 1.0f), Vector3(0, 1, 0)},
    };
    for (const Case& clampCase : cases)
    {
        SCOPED_TRACE(clampCase.name);
        EXPECT_TRUE(VectorsNear(clampCase.actual, clampCase.expected));
    }
}

TEST(MathVector, PlanarHelpersIgnoreHeight)
{
    // Only x and z count: the offsets 3 and 4 give 5, and the 35 units of height are ignored.
    EXPECT_FLOAT_EQ(PlanarDistance(Vector3(1, 5, 1), Vector3(4, -30, 5)), 5.0f);
    EXPECT_FLOAT_EQ(PlanarMagnitude(Vector3(3, 100, 4)), 5.0f);
    EXPECT_EQ(Planar(Vector3(3, 100, 4)), Vector3(3, 0, 4));
}

// Bounds and Rect

TEST(MathBounds, EncapsulateGrowsJustEnough)
{
    const Vector3 points[] = {{-1, 5, 3}, {2, 0, 4}, {0.1f, 0.7f, 3.3f}};
    // The second argument is the full size, not half of it, so zero makes a box of the single
    // point (1, 2, 3), which then grows.
    Bounds bounds(Vector3(1, 2, 3), Vector3(0.0f));
    for (const Vector3& point : points)
        bounds.Encapsulate(point);
    EXPECT_EQ(bounds.Min(), Vector3(-1, 0, 3));
    EXPECT_EQ(bounds.Max(), Vector3(2, 5, 4));
    EXPECT_TRUE(VectorsNear(bounds.Center(), Vector3(0.5f, 2.5f, 3.5f)));
    EXPECT_TRUE(VectorsNear(bounds.Extents(), Vector3(1.5f, 2.5f, 0.5f)));
    // Points that lie on the faces of the grown box must count as inside.
    for (const Vector3& point : points)
        EXPECT_TRUE(bounds.Contains(point)) << Describe(point);
    EXPECT_FALSE(bounds.Contains(Vector3(0, 0, 2.99f)));

    Bounds box(Vector3(0.0f), Vector3(2.0f));
    // The corners are given with the larger one first, so FromMinMax has to sort them on each axis
    // for the joined box to come out right.
    box.Encapsulate(Bounds::FromMinMax(Vector3(3, 1, 1), Vector3(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(box.Min(), Vector3(-1, -1, -1));
    EXPECT_EQ(box.Max(), Vector3(3, 1, 1));
}

TEST(MathBounds, ClosestPointAndIntersection)
{
    const Bounds box(Vector3(0.0f), Vector3(2.0f, 4.0f, 2.0f));
    struct Case
    {
        const char* name;
        Vector3 point;
        Vector3 closest;
    };
    // Each axis is clamped by itself to the box, which reaches 1, 2 and 1 from its centre. So (-3,
    // -9, 4) becomes (-1, -2, 1), and a point inside does not change.
    const Case cases[] = {
        {"inside is itself", {0.5f, -1, 0.2f}, {0.5f, -1, 0.2f}},
        {"beside a face", {5, 1, 0}, {1, 1, 0}},
        {"past an edge", {5, 0, -5}, {1, 0, -1}},
        {"past a corner", {-3, -9, 4}, {-1, -2, 1}},
    };
    for (const Case& closestCase : cases)
    {
        SCOPED_TRACE(closestCase.name);
        EXPECT_TRUE(VectorsNear(box.ClosestPoint(closestCase.point), closestCase.closest));
    }
    EXPECT_TRUE(box.Contains(Vector3(1, 2, 1)));
    // This box spans x from 1 to 3 and shares just the face at x = 1; touching counts as
    // intersecting. In the last check the box starts at 1.1, which leaves a gap.
    EXPECT_TRUE(box.Intersects(Bounds(Vector3(2, 0, 0), Vector3(2.0f))));
    EXPECT_TRUE(box.Intersects(Bounds(Vector3(1.5f, 0, 0), Vector3(2.0f))));
    EXPECT_FALSE(box.Intersects(Bounds(Vector3(2.1f, 0, 0), Vector3(2.0f))));
}

// Leaving out the upper edges lets rectangles placed side by side share no point, so a position on
// the common edge belongs to one of them.
TEST(MathRect, ContainsItsLowerEdgesButNotItsUpperOnes)
{
    const Rect rect{10, 20, 100, 50};
    // A negative width runs left from x, so this one covers -90 to 10; XMin and XMax must give the
    // ends in sorted order.
    const Rect leftwards{10, 20, -100, 50};
    struct Case
    {
        const char* name;
        // A reference to one of the two rectangles above, which outlive the table.
        const Rect& rect;
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {
        {"lower corner", rect, {10, 20}, true},
        {"just inside the upper corner", rect, {109.9f, 69.9f}, true},
        {"right edge", rect, {110, 30}, false},
        {"top edge", rect, {50, 70}, false},
        {"left of it", rect, {9.9f, 30}, false},
        {"negative width spans left", leftwards, {-50, 30}, true},
        {"negative width excludes the right", leftwards, {20, 30}, false},
    };
    for (const Case& containsCase : cases)
    {
        SCOPED_TRACE(containsCase.name);
        EXPECT_EQ(containsCase.rect.Contains(containsCase.point), containsCase.inside);
    }
    EXPECT_EQ(leftwards.XMin(), -90.0f);
    EXPECT_EQ(leftwards.XMax(), 10.0f);
    EXPECT_EQ(rect.Center(), Vector2(60, 45));
}

} // namespace
} // namespace engine
