// The game's conventions for rotations and for floats written as text.
#include "engine/math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares each component with an absolute tolerance. A failure is reported at the lines in here,
// so the values in the message have to tell which call it was.
void ExpectVec(eng::Vec3 got, eng::Vec3 want, float tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST(RotationTest, AYawOf90TurnsForwardIntoRight) {
  ExpectVec(eng::Euler(0, 90, 0) * eng::kForward, eng::kRight);
  ExpectVec(eng::AngleAxis(90, eng::kUp) * eng::kForward, eng::kRight);
  ExpectVec(eng::Euler(0, 90, 0) * eng::kRight, {0, 0, -1});
}

TEST(RotationTest, APositivePitchTiltsForwardDown) {
  // The sine and cosine of 45 degrees, about 0.7071: forward loses height and keeps an equal part
  // of its z.
  float s = std::sqrt(0.5f);
  ExpectVec(eng::Euler(45, 0, 0) * eng::kForward, {0, -s, s});
  // Pitch then yaw: the camera's right direction stays horizontal.
  eng::Quat cam = eng::Euler(45, 30, 0);
  // Pitch turns about the right axis and leaves it alone, and yaw then keeps it level. The other
  // order would give a y of about 0.35 here.
  EXPECT_NEAR((cam * eng::kRight).y, 0, 1e-6);
}

struct EulerCase {
  float pitch, yaw, roll;
};
class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, AnglesComeBackInZeroTo360) {
  auto c = GetParam();
  eng::Vec3 e = eng::EulerAngles(eng::Euler(c.pitch, c.yaw, c.roll));
  // The inner fmod keeps the sign, adding 360 makes the value positive, and the outer fmod brings
  // it below 360: -20 becomes 340, and 0 becomes 360 and then 0 again.
  auto wrap = [](float a) { return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f); };
  // The comparison does not wrap round, so an angle of 0 has to come back near 0, not just under
  // 360.
  EXPECT_NEAR(e.x, wrap(c.pitch), 1e-3);
  EXPECT_NEAR(e.y, wrap(c.yaw), 1e-3);
  EXPECT_NEAR(e.z, wrap(c.roll), 1e-3);
}
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(EulerCase{0, 0, 0}, EulerCase{45, 0, 0}, EulerCase{0, 270, 0},
                                           EulerCase{30, 135, 0}, EulerCase{-20, -45, 10}, EulerCase{89, 10, 0}));

TEST(RotationTest, LookRotationFacesTheDirection) {
  ExpectVec(eng::LookRotation({1, 0, 0}) * eng::kForward, {1, 0, 0});
  // The direction is longer than 1, so the expected value is normalized: only where it points
  // counts.
  ExpectVec(eng::LookRotation({0, -1, 1}) * eng::kForward, eng::Normalized({0, -1, 1}));
  EXPECT_NEAR(eng::EulerAngles(eng::LookRotation({1, 0, 0})).y, 90, 1e-3);
  // Straight down still gives a valid rotation.
  ExpectVec(eng::LookRotation({0, -1, 0}) * eng::kForward, {0, -1, 0});
  // A zero direction points nowhere; the result leaves forward as it is.
  ExpectVec(eng::LookRotation({0, 0, 0}) * eng::kForward, eng::kForward);
}

TEST(RotationTest, NlerpBlendsTheShortWayAndStaysNormalized) {
  eng::Quat a = eng::Euler(0, 0, 0), b = eng::Euler(0, 90, 0);
  eng::Quat q = a;
  // Each step covers about a tenth of the angle that is left, so after 200 steps the remainder is
  // far below the tolerance.
  for (int i = 0; i < 200; ++i) q = eng::Nlerp(q, b, 0.1f);
  EXPECT_NEAR(eng::Angle(q, b), 0, 1e-2);
  // Blending the raw numbers without flipping a sign would go the long way round and give a yaw of
  // 225 instead of 45.
  eng::Quat half = eng::Nlerp(a, -b, 0.5f);  // -b is the same rotation as b
  EXPECT_NEAR(eng::EulerAngles(half).y, 45, 1e-3);
  EXPECT_NEAR(glm::length(glm::vec4(half.x, half.y, half.z, half.w)), 1, 1e-6);
  EXPECT_NEAR(eng::EulerAngles(eng::Slerp(a, b, 0.5f)).y, 45, 1e-3);
}

struct FloatCase {
  float value;
  const char* text;
};
class FloatTextTest : public ::testing::TestWithParam<FloatCase> {};
// The text is rounded to seven digits, so 12345678 becomes 1.234568E+07. Among the cases, 1234567
// is still written plainly while 1e7 takes an exponent, and at the small end 0.0001 is plain while
// 0.00001 is not.
TEST_P(FloatTextTest, SevenSignificantDigitsWithoutTrailingZeros) {
  EXPECT_EQ(eng::FloatText(GetParam().value), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Values, FloatTextTest,
                         ::testing::Values(FloatCase{0, "0"}, FloatCase{1, "1"}, FloatCase{1.5f, "1.5"},
                                           FloatCase{-3.25f, "-3.25"}, FloatCase{7.5f, "7.5"},
                                           FloatCase{1.0f / 3.0f, "0.3333333"}, FloatCase{4.0f / 3.0f, "1.333333"},
                                           FloatCase{123456.7f, "123456.7"}, FloatCase{1234567.0f, "1234567"},
                                           FloatCase{12345678.0f, "1.234568E+07"}, FloatCase{1e7f, "1E+07"},
                                           FloatCase{0.0001f, "0.0001"}, FloatCase{0.00001f, "1E-05"},
                                           FloatCase{299.9833f, "299.9833"}, FloatCase{100.1f, "100.1"}));

}  // namespace
