// Math in the game's conventions: y is up, angles in degrees, a yaw of +90
// degrees turns forward (0, 0, 1) into right (1, 0, 0). Rotations compose as
// yaw * pitch * roll (about y, then x, then z applied last-to-first), so a
// pitch of +45 tilts the forward direction down.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// A rectangle in pixels from the top-left corner of the screen.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const Rect&) const = default;
};

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};

// Rotation by `degrees` about `axis` (need not be unit length).
Quat AngleAxis(float degrees, Vec3 axis);
// Rotation from Euler angles in degrees: pitch about x, yaw about y, roll about z.
Quat Euler(float pitch, float yaw, float roll);
inline Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
// Euler angles (pitch, yaw, roll) in degrees, each in [0, 360).
Vec3 EulerAngles(Quat q);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
// A zero forward gives the identity.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
// Normalized linear blend of two rotations (takes the short way round).
Quat Nlerp(Quat a, Quat b, float t);
Quat Slerp(Quat a, Quat b, float t);
// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);

Vec3 Normalized(Vec3 v);  // zero stays zero
float Length(Vec3 v);
// v scaled down to `max_length` if longer.
Vec3 ClampLength(Vec3 v, float max_length);
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float MoveTowards(float current, float target, float max_delta);
// Smallest difference between two angles in degrees, in [-180, 180].
float DeltaAngle(float a, float b);

// A float as the game shows it in text: at most 7 significant digits,
// no trailing zeros and no trailing decimal point ("1", "0.5", "1.333333", "1E+07").
std::string FloatText(float v);
// A float written so that reading it back gives the same value (for dumps and files).
std::string FloatExact(float v);

}  // namespace eng
