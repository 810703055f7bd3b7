// Rotation helpers in the game's conventions. glm's quaternions are used as
// they are (right-handed rotation about each axis); with x right, y up and z
// forward that gives the rules the game relies on: AngleAxis(90, up) turns
// (0, 0, 1) into (1, 0, 0), and a positive pitch tilts forward downwards.
// Euler angles compose as yaw * pitch * roll.
#include "engine/math.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;

float Wrap360(float a) {
  float r = std::fmod(a, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  // -0 and values that round to 360 read as 0
  if (r == 0.0f || std::fabs(r - 360.0f) < 1e-4f) r = 0.0f;
  return r;
}
}  // namespace

Quat AngleAxis(float degrees, Vec3 axis) {
  float len = glm::length(axis);
  if (len <= 0) return Quat(1, 0, 0, 0);
  return glm::angleAxis(degrees * kDeg, axis / len);
}

Quat Euler(float pitch, float yaw, float roll) {
  return AngleAxis(yaw, kUp) * AngleAxis(pitch, kRight) * AngleAxis(roll, kForward);
}

Vec3 EulerAngles(Quat q) {
  q = glm::normalize(q);
  // Rotation matrix of q; for R = Ry(yaw) Rx(pitch) Rz(roll):
  //   m[2][1] (row 1, column 2) = -sin(pitch)
  glm::mat3 m = glm::mat3_cast(q);
  // glm is column-major: m[col][row]
  float sp = -m[2][1];
  sp = Clamp(sp, -1.0f, 1.0f);
  float pitch = std::asin(sp);
  float yaw, roll;
  if (std::fabs(sp) < 0.9999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put everything into yaw.
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0;
  }
  return {Wrap360(pitch / kDeg), Wrap360(yaw / kDeg), Wrap360(roll / kDeg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  // Forward parallel to up: any perpendicular right will do.
  if (glm::length(r) < 1e-6f) r = glm::cross(kForward, f);
  if (glm::length(r) < 1e-6f) r = kRight;
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: where x, y, z go
  return glm::normalize(glm::quat_cast(m));
}

Quat Nlerp(Quat a, Quat b, float t) {
  if (glm::dot(a, b) < 0) b = -b;
  Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (len < 1e-12f) return a;
  return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

Quat Slerp(Quat a, Quat b, float t) { return glm::normalize(glm::slerp(a, b, Clamp01(t))); }

float Angle(Quat a, Quat b) {
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::fmin(d, 1.0f);
  return 2.0f * std::acos(d) / kDeg;
}

Vec3 Normalized(Vec3 v) {
  float l = glm::length(v);
  return l > 1e-5f ? v / l : Vec3(0);
}
float Length(Vec3 v) { return glm::length(v); }
Vec3 ClampLength(Vec3 v, float max_length) {
  float l = glm::length(v);
  return l > max_length && l > 0 ? v * (max_length / l) : v;
}
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float MoveTowards(float current, float target, float max_delta) {
  if (std::fabs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}
float DeltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

// Like printf's %.7G, but with trailing zeros and a trailing point removed in
// both the fixed and the exponent form: 1.5 -> "1.5", 2 -> "2", 1e7 -> "1E+07".
std::string FloatText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
  std::string s(buf, end);
  for (char& c : s)
    if (c == 'e') c = 'E';
  size_t e = s.find('E');
  std::string mantissa = e == std::string::npos ? s : s.substr(0, e);
  std::string exponent = e == std::string::npos ? "" : s.substr(e);
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  if (mantissa == "-0") mantissa = "-0";
  return mantissa + exponent;
}

std::string FloatExact(float v) {
  // to_chars and from_chars: the same text whatever the machine's language settings.
  char buf[64];
  size_t len = 0;
  for (int precision = 6; precision <= 9; ++precision) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    len = static_cast<size_t>(end - buf);
    float back = 0;
    auto [p, ec2] = std::from_chars(buf, buf + len, back);
    if (ec2 == std::errc() && back == v) break;
  }
  return std::string(buf, len);
}

}  // namespace eng
