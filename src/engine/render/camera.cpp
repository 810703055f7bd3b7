// Camera maths. The view space is the camera's own: x right, y up, z along
// its forward, so the view matrix is just the inverse of the camera's
// position and rotation (no axis flip). The projection is glm's left-handed
// perspective with a -1..1 depth range: it keeps x right and y up on screen
// and maps view z (near..far) into depth, with clip w equal to view z. Rays
// are built analytically from the same field of view and aspect, so the two
// directions of the mapping agree with each other and with what is drawn.
#include <algorithm>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render.h"

namespace eng {

namespace {
struct Lens {
  float near_plane, far_plane, fov;
};
Lens SaneLens(const Camera& c) {
  float n = std::max(c.nearPlane, 1e-4f);
  float f = std::max(c.farPlane, n * 1.001f);
  float fov = std::clamp(c.fieldOfView, 0.01f, 179.0f);
  return {n, f, fov};
}
}  // namespace

int Camera::pixelWidth() const { return std::max(1, world().device().screenWidth()); }
int Camera::pixelHeight() const { return std::max(1, world().device().screenHeight()); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Mat4 Camera::ViewMatrix() const {
  Mat4 rot_inv = glm::mat4_cast(glm::conjugate(glm::normalize(transform().rotation())));
  return rot_inv * glm::translate(Mat4(1), -transform().position());
}

Mat4 Camera::ProjectionMatrix() const {
  Lens l = SaneLens(*this);
  return glm::perspectiveLH_NO(glm::radians(l.fov), aspect(), l.near_plane, l.far_plane);
}

ScreenRay Camera::RayThroughPixel(Vec2 pixel) const {
  Lens l = SaneLens(*this);
  float t = std::tan(glm::radians(l.fov) * 0.5f);
  float nx = 2.0f * pixel.x / static_cast<float>(pixelWidth()) - 1.0f;
  float ny = 1.0f - 2.0f * pixel.y / static_cast<float>(pixelHeight());
  Vec3 local{nx * t * aspect(), ny * t, 1.0f};
  Quat rot = glm::normalize(transform().rotation());
  ScreenRay ray;
  ray.origin = transform().position() + rot * (local * l.near_plane);
  ray.direction = Normalized(rot * local);
  return ray;
}

Vec3 Camera::ToScreen(Vec3 world_point) const {
  Vec4 clip = ViewProjectionMatrix() * Vec4(world_point, 1.0f);
  float w = std::abs(clip.w) < 1e-7f ? 1e-7f : clip.w;
  Vec2 ndc{clip.x / w, clip.y / w};
  return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(pixelWidth()),
          (1.0f - ndc.y) * 0.5f * static_cast<float>(pixelHeight()), clip.w};
}

Vec3 Camera::FromScreen(Vec3 screen_point) const {
  Lens l = SaneLens(*this);
  float t = std::tan(glm::radians(l.fov) * 0.5f);
  float nx = 2.0f * screen_point.x / static_cast<float>(pixelWidth()) - 1.0f;
  float ny = 1.0f - 2.0f * screen_point.y / static_cast<float>(pixelHeight());
  Vec3 local{nx * t * aspect() * screen_point.z, ny * t * screen_point.z, screen_point.z};
  return transform().position() + glm::normalize(transform().rotation()) * local;
}

void Camera::OnSwitchOn() {
  if (auto* renderer = world().FindService<RenderService>()) renderer->AddCamera(this);
}

void Camera::OnSwitchOff() {
  if (auto* renderer = world().FindService<RenderService>()) renderer->RemoveCamera(this);
}

Camera* FindMainCamera(World& world) {
  for (SceneObject* o : world.FindAllTagged("MainCamera"))
    for (Camera* c : o->GetAll<Camera>())
      if (c->isLive()) return c;
  return nullptr;
}

[[maybe_unused]] static const bool kCameraRegistered = RegisterComponent<Camera>("Camera", [](auto& c) {
  c.Field("fieldOfView", &Camera::fieldOfView);
  c.Field("nearPlane", &Camera::nearPlane);
  c.Field("farPlane", &Camera::farPlane);
  c.Field("clearColor", &Camera::clearColor);
  c.Enum("backdrop", &Camera::backdrop,
         {{"Sky", Backdrop::Sky},
          {"Skybox", Backdrop::Sky},
          {"SolidColor", Backdrop::SolidColor},
          {"DepthOnly", Backdrop::DepthOnly},
          {"Nothing", Backdrop::Nothing}});
  c.Field("depth", &Camera::depth);
});

}  // namespace eng
