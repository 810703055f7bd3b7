// The forward renderer. Once per frame, when a window is open:
//
//   1. the first directional light with shadows renders a depth map from an
//      orthographic box around the part of the main view near the camera
//      (snapped to whole texels so shadows do not shimmer as the cat runs);
//   2. each enabled camera, lowest depth first, clears (sky gradient, colour,
//      depth only or nothing), then draws its draw list: opaque objects near
//      to far with depth writes, then see-through objects far to near with
//      blending and no depth writes;
//   3. the overlays (the GUI) draw on top.
//
// Lighting is per pixel: ambient, up to 4 directional and a few point lights,
// the shadow factor, then fog by distance. Objects outside a camera's frustum
// (by bounding sphere) are skipped. All GL objects belong to the current
// context generation and are rebuilt if the window is reopened.
#include "engine/render.h"
#include "engine/window.h"

#include "render/gl.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace eng {

namespace {

constexpr int kMaxDirLights = 4;
constexpr int kMaxPointLights = 8;

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
uniform vec4 uUVTransform;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vShadowPos;
void main() {
  vec4 wp = uModel * vec4(aPos, 1.0);
  vWorldPos = wp.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUV = aUV * uUVTransform.xy + uUVTransform.zw;
  vShadowPos = uShadowMatrix * wp;
  gl_Position = uViewProj * wp;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vShadowPos;
out vec4 oColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uLit;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirDir[4];
uniform vec3 uDirColor[4];
uniform int uPointCount;
uniform vec3 uPointPos[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
uniform int uShadowLight;
uniform int uReceiveShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform int uShadowSoft;
uniform vec2 uShadowTexel;
uniform vec3 uCameraPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;

float ShadowFactor(vec3 n, vec3 to_light) {
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float slope = 1.0 - clamp(dot(n, to_light), 0.0, 1.0);
  float z = p.z - uShadowBias * (1.0 + 3.0 * slope);
  float lit;
  if (uShadowSoft == 1) {
    // Four bilinear compares 1.5 texels apart: a 4x4 texel footprint.
    vec2 d = uShadowTexel * 0.75;
    lit = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-d.x, -d.y), z)) +
                  texture(uShadowMap, vec3(p.xy + vec2(d.x, -d.y), z)) +
                  texture(uShadowMap, vec3(p.xy + vec2(-d.x, d.y), z)) +
                  texture(uShadowMap, vec3(p.xy + vec2(d.x, d.y), z)));
  } else {
    lit = texture(uShadowMap, vec3(p.xy, z));
  }
  return mix(1.0, lit, uShadowStrength);
}

void main() {
  vec4 albedo = uColor * texture(uTex, vUV);
  vec3 rgb = albedo.rgb;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient;
    for (int i = 0; i < uDirCount; ++i) {
      vec3 to_light = -uDirDir[i];
      float nd = max(dot(n, to_light), 0.0);
      float s = (i == uShadowLight && uReceiveShadows == 1 && nd > 0.0) ? ShadowFactor(n, to_light) : 1.0;
      light += uDirColor[i] * nd * s;
    }
    for (int i = 0; i < uPointCount; ++i) {
      vec3 d = uPointPos[i] - vWorldPos;
      float dist = length(d);
      float att = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
      light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
    }
    rgb *= light;
  }
  if (uFogMode > 0) {
    float dist = length(vWorldPos - uCameraPos);
    float f = 1.0;
    if (uFogMode == 1) f = clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
    else if (uFogMode == 2) f = exp(-uFogParams.x * dist);
    else f = exp(-(uFogParams.x * dist) * (uFogParams.x * dist));
    rgb = mix(uFogColor, rgb, f);
  }
  oColor = vec4(rgb, albedo.a);
}
)";

const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uLightMVP;
void main() { gl_Position = uLightMVP * vec4(aPos, 1.0); }
)";

const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 oColor;
uniform mat4 uInvViewProj;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
void main() {
  vec4 w = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(w.xyz / w.w);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uSky, pow(d.y, 0.6)) : mix(uHorizon, uGround, pow(-d.y, 0.4));
  oColor = vec4(c, 1.0);
}
)";

Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }

// Frustum planes (a, b, c, d), normals pointing inwards, from a -1..1 clip space.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  std::array<Vec4, 6> p = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                           row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (auto& v : p) {
    float len = glm::length(Vec3(v));
    if (len > 0) v /= len;
  }
  return p;
}

bool SphereOutside(const std::array<Vec4, 6>& planes, Vec4 sphere) {
  for (const Vec4& p : planes)
    if (glm::dot(Vec3(p), Vec3(sphere)) + p.w < -sphere.w) return true;
  return false;
}

}  // namespace

struct RenderService::Gpu {
  uint64_t generation = 0;
  bool failed = false;
  GLuint lit = 0, depth = 0, sky = 0;
  GLuint empty_vao = 0;
  GLuint shadow_fbo = 0, shadow_tex = 0;
  int shadow_size = 0;
  bool shadow_ok = false;
  std::shared_ptr<Texture> white;
  // Uniform locations.
  struct {
    GLint model, view_proj, normal_matrix, shadow_matrix, uv_transform, color, tex, lit, ambient;
    GLint dir_count, dir_dir, dir_color, point_count, point_pos, point_color, point_range;
    GLint shadow_light, receive_shadows, shadow_map, shadow_strength, shadow_bias, shadow_soft, shadow_texel;
    GLint camera_pos, fog_mode, fog_color, fog_params;
  } u{};
  GLint depth_mvp = -1;
  GLint sky_inv = -1, sky_top = -1, sky_horizon = -1, sky_ground = -1;

  void Release() {
    if (generation && generation == gl::Generation()) {
      glDeleteProgram(lit);
      glDeleteProgram(depth);
      glDeleteProgram(sky);
      glDeleteVertexArrays(1, &empty_vao);
      if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
      if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    }
    *this = Gpu{};
  }
};

RenderService::RenderService(World& world) : world_(world), gpu_(std::make_unique<Gpu>()) {}

RenderService::~RenderService() { gpu_->Release(); }

EnvironmentSettings RenderService::CurrentEnvironment() const {
  if (auto* rs = world_.FindFirstOf<SceneLook>(); rs && rs->isLive())
    return static_cast<const EnvironmentSettings&>(*rs);
  return environment;
}

int RenderService::AddOverlay(std::function<void()> draw) {
  overlays_.emplace_back(next_overlay_, std::move(draw));
  return next_overlay_++;
}

void RenderService::RemoveOverlay(int id) {
  std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

std::vector<DrawItem> RenderService::BuildDrawList(const Camera& camera) const {
  auto planes = FrustumPlanes(camera.ViewProjectionMatrix());
  Vec3 cam_pos = camera.transform().position();
  Vec3 cam_fwd = camera.transform().forward();
  std::vector<DrawItem> opaque, see_through;
  for (MeshView* r : world_.FindAllOf<MeshView>()) {
    if (!r->isLive() || !r->mesh) continue;
    Vec4 sphere = r->worldBoundingSphere();
    if (SphereOutside(planes, sphere)) continue;
    DrawItem item{r, r->drawMaterial().IsTransparent(), glm::dot(Vec3(sphere) - cam_pos, cam_fwd)};
    (item.transparent ? see_through : opaque).push_back(item);
  }
  std::stable_sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
  std::stable_sort(see_through.begin(), see_through.end(), [](auto& a, auto& b) { return a.distance > b.distance; });
  opaque.insert(opaque.end(), see_through.begin(), see_through.end());
  return opaque;
}

namespace {

struct ShadowView {
  bool on = false;
  int light_index = -1;
  Mat4 matrix{1};
  float bias = 0;
  float strength = 1;
  bool soft = false;
  float texel = 0;
};

}  // namespace

void RenderService::OnRender() {
  Window* window = Window::Active();
  if (!window || !gl::Ready()) return;
  Gpu& g = *gpu_;

  // ---- GL objects for this context ----
  if (g.generation != gl::Generation()) {
    g = Gpu{};  // names from an old context are gone with it
    g.generation = gl::Generation();
    std::string err;
    g.lit = gl::BuildProgram("lit", kLitVertex, kLitFragment, &err);
    if (g.lit) g.depth = gl::BuildProgram("shadow depth", kDepthVertex, kDepthFragment, &err);
    if (g.depth) g.sky = gl::BuildProgram("sky", kSkyVertex, kSkyFragment, &err);
    if (!g.sky) {
      g.failed = true;
      world_.log.Line("renderer: " + err);
    } else {
      auto L = [&](const char* n) { return glGetUniformLocation(g.lit, n); };
      g.u = {L("uModel"),       L("uViewProj"),      L("uNormalMatrix"),  L("uShadowMatrix"),  L("uUVTransform"),
             L("uColor"),       L("uTex"),           L("uLit"),           L("uAmbient"),       L("uDirCount"),
             L("uDirDir"),      L("uDirColor"),      L("uPointCount"),    L("uPointPos"),      L("uPointColor"),
             L("uPointRange"),  L("uShadowLight"),   L("uReceiveShadows"), L("uShadowMap"),    L("uShadowStrength"),
             L("uShadowBias"),  L("uShadowSoft"),    L("uShadowTexel"),   L("uCameraPos"),     L("uFogMode"),
             L("uFogColor"),    L("uFogParams")};
      g.depth_mvp = glGetUniformLocation(g.depth, "uLightMVP");
      g.sky_inv = glGetUniformLocation(g.sky, "uInvViewProj");
      g.sky_top = glGetUniformLocation(g.sky, "uSky");
      g.sky_horizon = glGetUniformLocation(g.sky, "uHorizon");
      g.sky_ground = glGetUniformLocation(g.sky, "uGround");
      glGenVertexArrays(1, &g.empty_vao);
      g.white = std::make_shared<Texture>(1, 1, PixelFormat::Rgba8, "white");
      g.white->SetTexel(0, 0, Color::White());
      g.white->Upload();
    }
  }
  if (g.failed) return;
  int size = std::clamp(settings.shadowMapSize, 64, 8192);
  if (g.shadow_size != size) {
    if (!g.shadow_tex) glGenTextures(1, &g.shadow_tex);
    if (!g.shadow_fbo) glGenFramebuffers(1, &g.shadow_fbo);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadow_tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    g.shadow_ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!g.shadow_ok) world_.log.Line("renderer: shadow map framebuffer is incomplete; shadows are off");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    g.shadow_size = size;
  }

  const int fb_w = window->drawableWidth(), fb_h = window->drawableHeight();
  stats_ = {};

  std::vector<Camera*> cameras;
  for (Camera* c : world_.FindAllOf<Camera>())
    if (c->isLive()) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  std::vector<Light*> dir_lights, point_lights;
  for (Light* l : world_.FindAllOf<Light>())
    if (l->isLive()) (l->type == LightType::Directional ? dir_lights : point_lights).push_back(l);
  if (dir_lights.size() > kMaxDirLights) dir_lights.resize(kMaxDirLights);
  const EnvironmentSettings env = CurrentEnvironment();

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, fb_w, fb_h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (cameras.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  std::vector<MeshView*> all_renderers;
  for (MeshView* r : world_.FindAllOf<MeshView>())
    if (r->isLive() && r->mesh) all_renderers.push_back(r);

  auto report = [&](const std::string& what) {
    if (std::find(reported_.begin(), reported_.end(), what) != reported_.end()) return;
    reported_.push_back(what);
    world_.log.Line("renderer: " + what);
  };

  for (Camera* cam : cameras) {
    ++stats_.cameras;
    const Vec3 cam_pos = cam->transform().position();
    const Vec3 cam_fwd = cam->transform().forward();

    // ---- shadow map ----
    ShadowView shadow;
    if (settings.shadows && g.shadow_ok)
      for (size_t i = 0; i < dir_lights.size(); ++i) {
        Light* l = dir_lights[i];
        if (l->shadows == LightShadows::None || l->shadowStrength <= 0) continue;
        float reach = std::min(settings.shadowDistance, cam->farPlane);
        float t = std::tan(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 179.0f)) * 0.5f);
        float radius = reach * std::sqrt(0.25f + t * t * (1.0f + cam->aspect() * cam->aspect()));
        Vec3 centre = cam_pos + cam_fwd * (reach * 0.5f);
        Vec3 dir = Normalized(l->transform().forward());
        if (Length(dir) < 0.5f) break;
        Quat lrot = LookRotation(dir, std::abs(dir.y) > 0.99f ? kForward : kUp);
        Mat4 to_light = glm::mat4_cast(glm::conjugate(lrot));
        Vec3 lc = Vec3(to_light * Vec4(centre, 1));
        float texel = 2.0f * radius / static_cast<float>(size);
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        Mat4 light_view = glm::translate(Mat4(1), -lc) * to_light;
        Mat4 light_proj = glm::orthoLH_NO(-radius, radius, -radius, radius, -3 * radius, 3 * radius);
        Mat4 light_vp = light_proj * light_view;

        glBindFramebuffer(GL_FRAMEBUFFER, g.shadow_fbo);
        glViewport(0, 0, size, size);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_DEPTH_CLAMP);  // casters above the box still shadow it
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        glUseProgram(g.depth);
        for (MeshView* r : all_renderers) {
          if (!r->castShadows || r->drawMaterial().IsTransparent()) continue;
          Vec4 s = r->worldBoundingSphere();
          Vec3 p = Vec3(light_view * Vec4(Vec3(s), 1));
          if (std::abs(p.x) > radius + s.w || std::abs(p.y) > radius + s.w || p.z > 3 * radius + s.w) continue;
          int count = r->mesh->BindForDraw(nullptr);
          if (!count) continue;
          Mat4 mvp = light_vp * r->transform().LocalToWorld();
          glUniformMatrix4fv(g.depth_mvp, 1, GL_FALSE, glm::value_ptr(mvp));
          glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
          ++stats_.shadowCasters;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_DEPTH_CLAMP);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, fb_w, fb_h);

        shadow.on = true;
        shadow.light_index = static_cast<int>(i);
        shadow.matrix = light_vp;
        shadow.bias = std::max(l->shadowBias, 0.0f) / (6 * radius);
        shadow.strength = Clamp01(l->shadowStrength);
        shadow.soft = l->shadows == LightShadows::Soft;
        shadow.texel = 1.0f / static_cast<float>(size);
        break;
      }

    // ---- clear ----
    const Mat4 view = cam->ViewMatrix();
    const Mat4 proj = cam->ProjectionMatrix();
    const Mat4 view_proj = proj * view;
    glDepthMask(GL_TRUE);
    switch (cam->backdrop) {
      case Backdrop::SolidColor:
        glClearColor(cam->clearColor.r, cam->clearColor.g, cam->clearColor.b, cam->clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case Backdrop::Sky: {
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(g.sky);
        Mat4 rot_only = view;
        rot_only[3] = Vec4(0, 0, 0, 1);
        Mat4 inv = glm::inverse(proj * rot_only);
        glUniformMatrix4fv(g.sky_inv, 1, GL_FALSE, glm::value_ptr(inv));
        glUniform3fv(g.sky_top, 1, glm::value_ptr(Rgb(env.skyColor)));
        glUniform3fv(g.sky_horizon, 1, glm::value_ptr(Rgb(env.horizonColor)));
        glUniform3fv(g.sky_ground, 1, glm::value_ptr(Rgb(env.groundColor)));
        glBindVertexArray(g.empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        break;
      }
      case Backdrop::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case Backdrop::Nothing:
        break;
    }

    // ---- per-camera uniforms ----
    glUseProgram(g.lit);
    glUniformMatrix4fv(g.u.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform3fv(g.u.camera_pos, 1, glm::value_ptr(cam_pos));
    glUniform3fv(g.u.ambient, 1, glm::value_ptr(Rgb(env.ambientLight)));
    glUniform1i(g.u.tex, 0);
    glUniform1i(g.u.shadow_map, 1);
    {
      std::vector<Vec3> dirs, colors;
      for (Light* l : dir_lights) {
        dirs.push_back(Normalized(l->transform().forward()));
        colors.push_back(Rgb(l->color) * l->intensity);
      }
      glUniform1i(g.u.dir_count, static_cast<GLint>(dirs.size()));
      if (!dirs.empty()) {
        glUniform3fv(g.u.dir_dir, static_cast<GLsizei>(dirs.size()), glm::value_ptr(dirs[0]));
        glUniform3fv(g.u.dir_color, static_cast<GLsizei>(colors.size()), glm::value_ptr(colors[0]));
      }
      std::vector<Light*> nearest = point_lights;
      std::stable_sort(nearest.begin(), nearest.end(), [&](Light* a, Light* b) {
        return Length(a->transform().position() - cam_pos) < Length(b->transform().position() - cam_pos);
      });
      size_t limit = static_cast<size_t>(std::clamp(settings.maxPointLights, 0, kMaxPointLights));
      if (nearest.size() > limit) nearest.resize(limit);
      std::vector<Vec3> pos, pcol;
      std::vector<float> range;
      for (Light* l : nearest) {
        pos.push_back(l->transform().position());
        pcol.push_back(Rgb(l->color) * l->intensity);
        range.push_back(std::max(l->range, 1e-3f));
      }
      glUniform1i(g.u.point_count, static_cast<GLint>(pos.size()));
      if (!pos.empty()) {
        glUniform3fv(g.u.point_pos, static_cast<GLsizei>(pos.size()), glm::value_ptr(pos[0]));
        glUniform3fv(g.u.point_color, static_cast<GLsizei>(pcol.size()), glm::value_ptr(pcol[0]));
        glUniform1fv(g.u.point_range, static_cast<GLsizei>(range.size()), range.data());
      }
    }
    glUniform1i(g.u.shadow_light, shadow.on ? shadow.light_index : -1);
    glUniformMatrix4fv(g.u.shadow_matrix, 1, GL_FALSE, glm::value_ptr(shadow.matrix));
    glUniform1f(g.u.shadow_strength, shadow.strength);
    glUniform1f(g.u.shadow_bias, shadow.bias);
    glUniform1i(g.u.shadow_soft, shadow.soft ? 1 : 0);
    glUniform2f(g.u.shadow_texel, shadow.texel, shadow.texel);
    int fog_mode = !env.fog ? 0 : env.fogMode == FogMode::Linear ? 1 : env.fogMode == FogMode::Exponential ? 2 : 3;
    glUniform1i(g.u.fog_mode, fog_mode);
    glUniform3fv(g.u.fog_color, 1, glm::value_ptr(Rgb(env.fogColor)));
    glUniform3f(g.u.fog_params, env.fogDensity, env.fogStartDistance, env.fogEndDistance);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.shadow_tex);
    glActiveTexture(GL_TEXTURE0);

    // ---- objects ----
    std::vector<DrawItem> items = BuildDrawList(*cam);
    stats_.culled += static_cast<int>(all_renderers.size() - items.size());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    bool blending = false;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const DrawItem& item : items) {
      MeshView* r = item.renderer;
      if (item.transparent && !blending) {
        blending = true;
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      }
      std::string err;
      int count = r->mesh->BindForDraw(&err);
      if (!count) {
        if (!err.empty()) report(err + " (on " + r->sceneObject()->Path() + ")");
        continue;
      }
      Mat4 model = r->transform().LocalToWorld();
      glm::mat3 m3(model);
      float det = glm::determinant(m3);
      if (std::abs(det) < 1e-12f) continue;  // squashed flat: nothing to see
      glm::mat3 normal_matrix = glm::transpose(glm::inverse(m3));
      glFrontFace(det < 0 ? GL_CCW : GL_CW);  // a mirroring scale turns the faces round
      const Material& mat = r->drawMaterial();
      unsigned tex = mat.mainTexture ? mat.mainTexture->GpuId() : 0;
      if (!tex) tex = g.white->GpuId();
      glBindTexture(GL_TEXTURE_2D, tex);
      glUniformMatrix4fv(g.u.model, 1, GL_FALSE, glm::value_ptr(model));
      glUniformMatrix3fv(g.u.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
      glUniform4f(g.u.uv_transform, mat.textureScale.x, mat.textureScale.y, mat.textureOffset.x, mat.textureOffset.y);
      glUniform4f(g.u.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
      glUniform1i(g.u.lit, mat.lit ? 1 : 0);
      glUniform1i(g.u.receive_shadows, r->receiveShadows ? 1 : 0);
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
      ++stats_.objectsDrawn;
      if (item.transparent) ++stats_.transparentDrawn;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);
  }

  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);

  auto overlays = overlays_;  // an overlay may remove itself
  for (auto& [id, draw] : overlays)
    if (draw) draw();
}

}  // namespace eng
