// The renderer's insides, shared by its files (not part of the engine's
// public headers): the GL objects of one context (gpu.cpp), the merged
// never-moving pieces (still.cpp) and one frame's drawing state with its
// passes, in the order RenderService::OnRender runs them (renderer.cpp):
//
//   per camera, lowest depth first:
//     ShadowPass      the shadow map of the first directional light with shadows
//     ClearPass       the camera's backdrop cleared
//     LightPass       the lights, ambient and fog this camera's variants get
//     SortPass        what the camera sees, culled, grouped into draws and sorted
//     OpaquePass      the opaque draws, nearest first (pass_draw.cpp)
//     SkyPass         the sky gradient where nothing opaque covers it
//     SeeThroughPass  the see-through pieces, farthest first
//   then:
//     PresentPass     the scene's own target resolved and stretched into the window
//     OverlayPass     the overlays (the Gui) at the window's full size
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/model.h"
#include "engine/render.h"
#include "engine/window.h"
#include "render/gl.h"

namespace eng {

constexpr int kMaxDirLights = 4;
constexpr int kMaxPointLights = 8;

inline Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }

// Frustum planes (a, b, c, d), normals pointing inwards, from a -1..1 clip space.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m);
bool SphereOutside(const std::array<Vec4, 6>& planes, Vec4 sphere);

// ---------------------------------------------------------------------------
// Shader variants and the GL objects of one context

// Features a lit variant compiles in.
enum VariantBit : unsigned {
  kSkinned = 1,
  kShadows = 2,
  kSoftShadows = 4,
  kPointLights = 8,
  kUnlit = 16,
  kFogShift = 5,  // two bits: fog mode 0..3
  kInstanced = 128,
};

struct LitVariant {
  GLuint program = 0;
  struct {
    GLint model, view_proj, normal_matrix, shadow_matrix, uv_transform, color, tex, ambient_sky, ambient_ground;
    GLint dir_count, dir_dir, dir_color, point_count, point_pos, point_color, point_range;
    GLint shadow_light, shadow_map, shadow_strength, shadow_bias, shadow_texel;
    GLint camera_pos, fog_color, fog_params, joints;
  } u{};
  uint64_t camera_stamp = 0;  // the camera pass whose uniforms it holds
};

// The #define lines that switch a variant's features in.
std::string VariantDefines(unsigned key);

struct RenderService::Gpu {
  uint64_t generation = 0;
  bool failed = false;
  std::map<unsigned, LitVariant> lit;  // by variant key, compiled when first drawn
  GLuint depth[3] = {0, 0, 0};         // plain, skinned, instanced
  GLint depth_mvp[3] = {-1, -1, -1}, depth_joints = -1;
  GLuint instance_vbo = 0;  // the matrices of the instanced draws, refilled for each pass
  GLuint sky = 0;
  GLuint empty_vao = 0;
  GLuint shadow_fbo = 0, shadow_tex = 0;
  int shadow_size = 0;
  bool shadow_ok = false;
  std::shared_ptr<Texture> white;
  GLint sky_inv = -1, sky_top = -1, sky_horizon = -1, sky_ground = -1;
  uint64_t camera_stamp = 0;
  // The scene's own target when it is multisampled or scaled: `scene_fbo`
  // (samples as asked), resolved into `resolve_fbo` (one sample) and then
  // stretched into the window.
  GLuint scene_fbo = 0, scene_color = 0, scene_depth = 0, resolve_fbo = 0, resolve_color = 0;
  int scene_w = 0, scene_h = 0, scene_samples = 0;
  bool scene_ok = false, scene_reported = false;

  // Builds the programs for a new context (once per generation) and the
  // shadow map for `shadow_map_size`; false when the programs do not build
  // (said once in `log`; nothing is drawn then).
  bool Prepare(Log& log, int shadow_map_size);
  // Makes the scene target `w` x `h` with `samples`; false when the driver
  // cannot (then the scene draws straight into the window).
  bool SceneTarget(int w, int h, int samples);
  void ReleaseSceneTarget();
  // The variant for `key`, compiled now if it is new; null (and `error`) if it does not build.
  LitVariant* Lit(unsigned key, std::string* error);
  void Release();
};

// ---------------------------------------------------------------------------
// Looks and the merged never-moving pieces

// What makes two pieces look the same, so that one draw may carry both.
struct LookKey {
  const Texture* texture = nullptr;
  Color color;
  Vec2 scale{1, 1}, offset{0, 0};
  bool lit = true;
  bool operator==(const LookKey&) const = default;
};

inline LookKey LookOf(const Material& m) {
  return {m.mainTexture.get(), m.color, m.textureScale, m.textureOffset, m.lit};
}

inline auto LookTuple(const LookKey& k) {
  return std::make_tuple(k.texture, k.color.r, k.color.g, k.color.b, k.color.a, k.scale.x, k.scale.y, k.offset.x,
                         k.offset.y, k.lit);
}

// The never-moving pieces merged into meshes, one for each look, shadow
// flags and square of the ground.
struct RenderService::Still {
  struct Member {
    MeshView* view = nullptr;
    Mat4 world{1};
    const Mesh* mesh = nullptr;
    uint64_t revision = 0;
    LookKey look;
    bool cast = true, receive = true;
  };
  struct Batch {
    std::shared_ptr<Mesh> mesh;
    Material material;
    bool cast = true, receive = true;
    Vec4 sphere{0, 0, 0, 0};
    int pieces = 0;
  };
  std::vector<Member> members;
  std::vector<Batch> batches;
  bool dirty = false;
};

// ---------------------------------------------------------------------------
// Instanced draws

// One piece of an instanced draw: its model matrix and its normal matrix.
struct InstanceData {
  float model[16];
  float normal[9];
};
constexpr GLuint kInstanceModel = 6;    // four columns: attributes 6..9
constexpr GLuint kInstanceNormal = 10;  // three columns: attributes 10..12

InstanceData Instance(const Mat4& model);
// Points the bound mesh's layout at the instances from `first` on in `buffer`.
void BindInstances(GLuint buffer, size_t first);
// Leaves the bound mesh's layout as its own draws expect it.
void UnbindInstances();

// ---------------------------------------------------------------------------
// One frame

struct ShadowView {
  bool on = false;
  int light_index = -1;
  Mat4 matrix{1};
  float bias = 0;
  float strength = 1;
  bool soft = false;
  float texel = 0;
};

struct RenderService::Frame {
  // A piece a camera sees.
  struct Piece {
    MeshView* view;
    SkinView* skin;
    Mat4 model;
    float distance;
    float det;  // of the model matrix: below 0 it mirrors, near 0 it is squashed flat
  };
  // One unit is one draw: a piece, several pieces of one mesh and look
  // (instanced), or a merged mesh of never-moving pieces.
  struct Unit {
    size_t first = 0, count = 1;  // pieces of `opaque`
    int batch = -1;               // or a merged mesh
    size_t instance = 0;          // the first instance in `instance_data`
    float distance = 0;
    uint64_t order = 0;
  };
  // What one camera's passes share; made again for each camera.
  struct CameraView {
    Camera* cam = nullptr;
    Vec3 cam_pos{0}, cam_fwd{0, 0, 1};
    ShadowView shadow;
    Mat4 view{1}, proj{1}, view_proj{1};
    std::vector<Vec3> dirs, dir_colors;
    std::vector<Vec3> point_pos, point_colors;
    std::vector<float> point_range;
    Vec3 ambient_sky{0}, ambient_ground{0};
    unsigned fog_mode = 0;
    std::vector<Piece> opaque, see_through;
    std::vector<Unit> units;
  };

  Frame(RenderService& service, Window& window) : rs(service), g(*service.gpu_), window(window) {}

  // The frame's passes (see the top of this file).
  void Begin();
  void ShadowPass();
  void ClearPass();
  void LightPass();
  void SortPass();
  void OpaquePass();
  void SkyPass();
  void SeeThroughPass();
  void PresentPass();
  void OverlayPass();

  // Helpers the passes share.
  void Report(const std::string& what);  // logged once a run
  void UploadInstances();                // `instance_data` up to the GPU
  void Use(LitVariant& v);               // its program, with this camera's values the first time
  LitVariant* Variant(const Material& mat, bool skinned, bool receive, bool instanced);
  int BindMesh(Mesh& mesh, const MeshView* owner);
  void DrawPiece(const Piece& p, bool transparent);

  RenderService& rs;
  Gpu& g;
  Window& window;
  int fb_w = 0, fb_h = 0;
  int shadow_size = 0;
  std::vector<Camera*> cameras;
  std::vector<Light*> dir_lights, point_lights;
  EnvironmentSettings env;
  // Where the scene draws: the window, or its own target when multisampled or scaled.
  int scene_w = 0, scene_h = 0;
  bool offscreen = false;
  GLuint target = 0;
  int view_w = 0, view_h = 0;
  bool batching = true;
  const Still* still = nullptr;
  // The pieces drawn one by one or instanced (the merged ones are in `still`).
  std::vector<MeshView*> all_renderers;
  int listed = 0;
  // The matrices of one pass's instanced draws go up to the GPU in one buffer.
  std::vector<InstanceData> instance_data;
  CameraView c;
};

}  // namespace eng
