// What the game draws with: textures, meshes, materials, and the components
// that draw (MeshView), look (Camera) and light (Light, SceneLook).
//
// Everything here works without a window: textures are filled and read pixel
// by pixel, materials are copied per object, cameras project points and cast
// rays. GL objects are made lazily, the first time an open window draws them,
// and forgotten when the window's GL context goes away.
//
// Space is the game's: x right, y up, z forward. A camera looks along its
// transform's forward; screen pixels count from the top-left corner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace eng {

// ---------------------------------------------------------------------------
// Textures

enum class PixelFormat { Rgb8, Rgba8 };
enum class Sampling { Nearest, Smooth };
enum class TextureEdge { Repeat, Clamp };

// A 2D image, 8 bits per channel. Pixel (0, 0) is the bottom-left corner, as
// texture coordinates run (uv (0, 0) is the bottom-left of the image).
//
// Changes (SetTexel, SetTexels, SetPixelData) are kept on the CPU side until
// Upload(); the GPU copy is then refreshed once, the next time the texture is
// drawn. A texture drawn before its first Upload() shows what it holds then.
class Texture {
 public:
  // Sizes below 1 become 1. New textures are opaque black (Rgb8) or clear (Rgba8).
  Texture(int width, int height, PixelFormat format = PixelFormat::Rgba8, std::string name = "");
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Reads an image file (PNG, JPEG, BMP, TGA). Images with an alpha channel
  // become Rgba8, others Rgb8; the result is applied. Null, with `error`
  // naming the file and the problem, when the file is missing or broken.
  static std::shared_ptr<Texture> Load(const std::string& path, std::string* error);
  // The same for the bytes of an image file already read; `path` names it in messages.
  static std::shared_ptr<Texture> FromFileBytes(const std::vector<unsigned char>& bytes, const std::string& path,
                                                std::string* error);
  // content_root/textures/NAME (".png" is added when NAME has no extension).
  // The same file gives the same texture while anyone holds it.
  static std::shared_ptr<Texture> LoadNamed(const std::string& content_root, const std::string& name,
                                            std::string* error);

  int width() const { return width_; }
  int height() const { return height_; }
  PixelFormat format() const { return format_; }
  int bytesPerPixel() const { return format_ == PixelFormat::Rgb8 ? 3 : 4; }
  const std::string& name() const { return name_; }
  // The name it was loaded by from the content folder ("" for textures made in code).
  const std::string& contentName() const { return content_name_; }

  Sampling sampling = Sampling::Smooth;
  TextureEdge wrapMode = TextureEdge::Repeat;

  // "" or an error naming the texture, the pixel and the size. Colours are
  // stored at 8 bits per channel; Rgb8 ignores alpha.
  std::string SetTexel(int x, int y, Color c);
  // Outside the image: Color::Clear() and `error` (if given) says why.
  Color Texel(int x, int y, std::string* error = nullptr) const;
  // Row by row from the bottom; exactly width * height colours.
  std::string SetTexels(const std::vector<Color>& pixels);
  std::vector<Color> Texels() const;
  // Raw bytes in the texture's format, rows from the bottom (width * height * bytesPerPixel()).
  std::string SetPixelData(const uint8_t* bytes, size_t size);
  const std::vector<uint8_t>& pixelData() const { return pixels_; }

  // Queues the current pixels for the GPU (one upload, at the next draw).
  void Upload();
  // Pixels changed since the last Upload().
  bool hasUnappliedChanges() const { return unapplied_; }
  // Applied (or never uploaded) and not yet on the GPU.
  bool uploadPending() const { return upload_pending_; }
  // How many times the pixels went to the GPU.
  int uploadCount() const { return upload_count_; }

  // The GPU's copy, uploading first if needed: an id only the renderer and
  // the GUI renderer read; 0 when no drawing context is open.
  unsigned GpuId();

 private:
  friend struct TextureAccess;
  std::string OutsideError(int x, int y) const;
  void ReleaseGpu();

  int width_, height_;
  PixelFormat format_;
  std::string name_, content_name_;
  std::vector<uint8_t> pixels_;
  bool unapplied_ = false;
  bool upload_pending_ = true;
  int upload_count_ = 0;
  unsigned gpu_id_ = 0;
  uint64_t gpu_generation_ = 0;
  Sampling gpu_filter_ = Sampling::Smooth;
  TextureEdge gpu_wrap_ = TextureEdge::Repeat;
};

// In scene files a texture is its name under content/textures/ ("grass" or
// "grass.png"); textures made in code are written as null.
template <>
struct FieldCodec<std::shared_ptr<Texture>> {
  static Json Save(const std::shared_ptr<Texture>& v);
  static std::string Load(std::shared_ptr<Texture>& v, const Json& j, LoadContext& ctx);
  static void Copy(const std::shared_ptr<Texture>& src, std::shared_ptr<Texture>& dst, const CopyMap&) { dst = src; }
};

// ---------------------------------------------------------------------------
// Meshes

enum class BuiltinMesh { Box, Sphere, Capsule, Cylinder, Plane, Quad };

// Triangles with per-vertex normals and texture coordinates. Seen from the
// front, a triangle's corners run clockwise (cross(b - a, c - a) points out of
// the front face). After editing the arrays call MarkChanged() so the bounds
// and the GPU copy follow.
class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;  // empty: computed from the triangles
  std::vector<Vec2> uv;       // empty: all (0, 0)
  std::vector<uint32_t> triangles;
  // Optional, one per vertex: a colour that multiplies the material's, and
  // for skinned meshes four joints and their weights (summing to 1).
  std::vector<Color> colors;
  std::vector<glm::uvec4> joints;
  std::vector<Vec4> weights;
  // Where a mesh read from a model came from ("model:NAME#MESH.PRIMITIVE"); "" otherwise.
  std::string source;

  // The shared built-in shapes, centred on the origin: a 1x1x1 box, a sphere
  // of diameter 1, a capsule and a cylinder 2 high and 1 across (along y), a
  // 10x10 plane facing up and a 1x1 quad in x/y facing -z (towards a camera
  // that looks along +z at it). Every call returns the same instance.
  static std::shared_ptr<Mesh> Primitive(BuiltinMesh type);
  // A fresh, unshared copy of a built-in shape (to edit).
  static std::unique_ptr<Mesh> Build(BuiltinMesh type);
  // The built-in shape this is the shared instance of, if any.
  const BuiltinMesh* primitive() const { return primitive_ ? &primitive_type_ : nullptr; }

  // "" or what is wrong (counts that do not match, indices out of range).
  std::string Validate() const;
  // Smooth normals from the triangles.
  void RecalculateNormals();
  void MarkChanged();
  uint64_t revision() const { return revision_; }
  // Axis-aligned bounds of the vertices (as of the last MarkChanged()).
  Vec3 boundsMin() const { return bounds_min_; }
  Vec3 boundsMax() const { return bounds_max_; }

  // Makes the GPU's copy current for drawing, uploading first if needed;
  // returns the index count to draw, 0 when there is nothing to draw or no
  // drawing context. For the renderer.
  int BindForDraw(std::string* error);

 private:
  void ReleaseGpu();
  bool primitive_ = false;
  BuiltinMesh primitive_type_ = BuiltinMesh::Box;
  uint64_t revision_ = 1;
  Vec3 bounds_min_{0, 0, 0}, bounds_max_{0, 0, 0};
  unsigned gpu_layout_ = 0, gpu_vertices_ = 0, gpu_indices_ = 0;
  uint64_t gpu_generation_ = 0, gpu_revision_ = 0;
  int gpu_count_ = 0;
};

// In scene files a mesh is a built-in shape by name ("Box" or "Cube",
// "Sphere", "Capsule", "Cylinder", "Plane", "Quad") or a generated mesh:
// {"vertices": [[x,y,z],...], "triangles": [...], "normals": [...], "uv": [[u,v],...]}.
template <>
struct FieldCodec<std::shared_ptr<Mesh>> {
  static Json Save(const std::shared_ptr<Mesh>& v);
  static std::string Load(std::shared_ptr<Mesh>& v, const Json& j, LoadContext& ctx);
  static void Copy(const std::shared_ptr<Mesh>& src, std::shared_ptr<Mesh>& dst, const CopyMap&) { dst = src; }
};

// ---------------------------------------------------------------------------
// Materials

// Colour times texture, lit by the scene's lights. An alpha below 1 draws the
// object see-through (after the opaque ones, farthest first).
class Material {
 public:
  Material() = default;
  // A copy belongs to no one, whoever the original belonged to.
  Material(const Material& other);
  Material& operator=(const Material& other);

  std::string name;
  Color color = Color::White();
  std::shared_ptr<Texture> mainTexture;
  Vec2 textureScale{1, 1};
  Vec2 textureOffset{0, 0};
  bool lit = true;  // false: colour and texture as they are (no light, no shadow)

  bool IsTransparent() const { return color.a < 1.0f; }
  // Whether this is the instance made by material() of `renderer`.
  bool IsInstanceOf(const Component* renderer) const;

 private:
  friend class MeshView;
  friend struct FieldCodec<std::shared_ptr<Material>>;
  Ref<Component> owner_;
};

// In scene files: {"color": [r,g,b,a], "texture": "name", "tiling": [x,y],
// "offset": [x,y], "lit": true, "name": "..."}; every key is optional.
// Copying an object that has its own material instance gives the copy its
// own instance too (an object's instance is never shared).
template <>
struct FieldCodec<std::shared_ptr<Material>> {
  static Json Save(const std::shared_ptr<Material>& v);
  static std::string Load(std::shared_ptr<Material>& v, const Json& j, LoadContext& ctx);
  static void Copy(const std::shared_ptr<Material>& src, std::shared_ptr<Material>& dst, const CopyMap&);
};

// ---------------------------------------------------------------------------
// Components

// Draws a mesh with a material at its object's transform while enabled on an
// active object. Scene fields: "mesh", "material", "castShadows",
// "receiveShadows", "neverMoves".
class MeshView : public Component {
 public:
  std::shared_ptr<Mesh> mesh = Mesh::Primitive(BuiltinMesh::Box);
  // The material as assigned: possibly shared with other objects (changing it
  // changes them all). Null draws plain white.
  std::shared_ptr<Material> baseMaterial;
  bool castShadows = true;
  bool receiveShadows = true;
  // A piece of the city that stays where the scene put it (a house, a road
  // piece, a kerb): the renderer merges the never-moving pieces of one look
  // into a few meshes drawn at once. One that moves, turns or changes its
  // look anyway is noticed and its merged mesh made again, so what is seen
  // stays right; it only costs that remaking.
  bool neverMoves = false;

  // The renderer's list of what it draws follows these.
  void OnSwitchOn() override;
  void OnSwitchOff() override;

  // This object's own material: on first use a copy of the shared one (or a
  // new white one) is made and assigned; later calls return that copy.
  Material& material();
  bool hasOwnMaterial() const { return baseMaterial && baseMaterial->IsInstanceOf(this); }

  // The material to draw with (never null).
  const Material& drawMaterial() const;
  // World-space bounding sphere of the mesh (centre, radius).
  Vec4 worldBoundingSphere() const;

 private:
  friend class RenderService;
  size_t drawer_slot_ = SIZE_MAX;  // its place in the renderer's list (SIZE_MAX: not listed)
  uint64_t listed_order_ = 0;      // when it was first listed: ties in the drawing order follow it
  bool merged_ = false;            // drawn as part of a merged mesh of never-moving pieces
  bool on_its_own_ = false;        // marked never-moving but moved (or cannot merge): drawn alone from then on
};

enum class Backdrop { Sky, SolidColor, DepthOnly, Nothing };

struct ScreenRay {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A perspective view from its object along the object's forward, drawn over
// the whole screen. Cameras draw in order of `depth` (lowest first).
class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1000;
  Color clearColor{0.19f, 0.30f, 0.47f, 1};
  Backdrop backdrop = Backdrop::Sky;
  float depth = 0;

  // The screen (device) size in pixels.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;
  Mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

  // The ray from the near plane through a pixel (from the top-left corner).
  ScreenRay RayThroughPixel(Vec2 pixel) const;
  // x, y: pixels from the top-left corner; z: distance in front of the camera
  // along its forward (negative for points behind it).
  Vec3 ToScreen(Vec3 world_point) const;
  // The inverse: a pixel and a distance in front of the camera to a world point.
  Vec3 FromScreen(Vec3 screen_point) const;

  void OnSwitchOn() override;
  void OnSwitchOff() override;

 private:
  friend class RenderService;
  uint64_t listed_order_ = 0;
};

// The enabled camera on an active object tagged "MainCamera" (the first in
// creation order); null if there is none.
Camera* FindMainCamera(World& world);

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

// A directional light shines along its object's forward; a point light from
// its position out to `range`. The first directional light with shadows casts
// them (from a shadow map covering what the main view sees nearby).
class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
  float range = 10;  // point lights
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1;  // 0: no darkening .. 1: full
  float shadowBias = 0.05f;  // metres

  void OnSwitchOn() override;
  void OnSwitchOff() override;

 private:
  friend class RenderService;
  uint64_t listed_order_ = 0;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };
// Flat: `ambientLight` from every side. SkyAndGround: surfaces facing up get
// `ambientSkyColor`, facing down `ambientGroundColor`, blended in between.
enum class AmbientMode { Flat, SkyAndGround };

// Scene-wide light and air: ambient light, fog and the sky gradient drawn
// behind cameras that clear to the sky.
struct EnvironmentSettings {
  Color ambientLight{0.35f, 0.37f, 0.42f, 1};
  AmbientMode ambientMode = AmbientMode::Flat;
  Color ambientSkyColor{0.42f, 0.47f, 0.56f, 1};
  Color ambientGroundColor{0.26f, 0.24f, 0.22f, 1};
  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  Color skyColor{0.30f, 0.50f, 0.85f, 1};
  Color horizonColor{0.75f, 0.83f, 0.92f, 1};
  Color groundColor{0.37f, 0.35f, 0.32f, 1};
};
EnvironmentSettings DefaultEnvironmentSettings();

// A scene's environment, as a component (the first active one wins). Its
// fields are those of EnvironmentSettings, by the same names.
class SceneLook : public Component, public EnvironmentSettings {
 public:
  SceneLook() : EnvironmentSettings(DefaultEnvironmentSettings()) {}

  void OnSwitchOn() override;
  void OnSwitchOff() override;

 private:
  friend class RenderService;
  uint64_t listed_order_ = 0;
};

// ---------------------------------------------------------------------------
// The renderer

struct RendererSettings {
  bool shadows = true;
  int shadowMapSize = 2048;
  bool softShadows = true;    // false: every shadow is hard (one map sample a pixel)
  float shadowDistance = 40;  // how far from the camera shadows reach
  int maxPointLights = 8;     // nearest to the camera
  // Samples a pixel for smooth edges (1: off). The scene is then drawn into
  // its own multisampled target and resolved into the window.
  int samples = 4;
  // The scene's drawing size as a fraction of the window's (0.25 .. 1), then
  // scaled up to the window; the overlays always draw at full size.
  float renderScale = 1;
  // Pieces of one mesh and one look (lamps, trees, cars of one colour) go to
  // the GPU in one instanced draw, and never-moving pieces of one look are
  // merged into a few meshes (MeshView::neverMoves). Off: one draw a piece,
  // for comparing pictures and costs; the picture is the same either way.
  bool batching = true;
};
RendererSettings DefaultRendererSettings();

// One renderer that a camera will draw, in drawing order.
struct DrawItem {
  MeshView* renderer = nullptr;
  bool transparent = false;
  float distance = 0;  // from the camera along its forward
};

// Draws the world into the open window each frame (World step 11): every
// camera in depth order, opaque objects, then see-through ones farthest
// first, then the overlays (the Gui). Without an open window it draws nothing
// and makes no GL calls.
//
// It keeps its own lists of what is switched on (drawers, lights, cameras,
// scene looks), which those components join and leave from their
// OnSwitchOn/OnSwitchOff, so a frame's cost follows what can be seen, not how
// many objects the world holds. The service is made by the window's front end
// (Window::PumpEvents): a headless run has none, and keeps no lists at all.
// Made later, it lists once what is switched on by then.
class RenderService : public Service {
 public:
  explicit RenderService(World& world);
  ~RenderService() override;

  void OnRender() override;

  RendererSettings settings = DefaultRendererSettings();
  // Used when the scene has no SceneLook component.
  EnvironmentSettings environment = DefaultEnvironmentSettings();
  EnvironmentSettings CurrentEnvironment() const;

  // Something drawn after the scene each frame, in the order added (the Gui
  // service adds its ImGui pass here). Returns an id for RemoveOverlay.
  int AddOverlay(std::function<void()> draw);
  void RemoveOverlay(int id);

  // What `camera` would draw now: visible, enabled renderers on active
  // objects, opaque first (nearest first), then see-through (farthest first).
  std::vector<DrawItem> BuildDrawList(const Camera& camera) const;

  // The lists, in the order their members first joined: switched-on drawers
  // (any order), lights, cameras (not sorted by depth), scene looks.
  const std::vector<MeshView*>& drawers() const { return drawers_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }

  // Joining and leaving the lists (the components' own hooks call these;
  // each is harmless when repeated).
  void AddDrawer(MeshView* view);
  void RemoveDrawer(MeshView* view);
  void AddLight(Light* light);
  void RemoveLight(Light* light);
  void AddCamera(Camera* camera);
  void RemoveCamera(Camera* camera);
  void AddSceneLook(SceneLook* look);
  void RemoveSceneLook(SceneLook* look);

  // The merged meshes the never-moving pieces make now, and how many pieces
  // are in them (made again first if one of them joined, left, moved or
  // changed its look; works headless too).
  struct Merged {
    int meshes = 0;
    int pieces = 0;
  };
  Merged MergedNow();

  struct FrameStats {
    int cameras = 0;
    int objectsDrawn = 0;  // pieces drawn, alone or instanced, and every piece of a merged mesh in view
    int transparentDrawn = 0;
    int culled = 0;
    int shadowCasters = 0;
    int skinnedDrawn = 0;
    int drawCalls = 0;        // every draw the scene made: shadow map, objects, sky (not the overlays)
    int shadowDrawCalls = 0;  // of those, the shadow map's
    int instancedDraws = 0;   // draws of several pieces of one mesh and look
    int mergedDraws = 0;      // draws of merged never-moving pieces
  };
  const FrameStats& lastFrame() const { return stats_; }

 private:
  struct Gpu;    // the GL objects of one context
  struct Still;  // the merged never-moving pieces
  struct Frame;  // one frame's drawing state and its passes
  template <class T>
  static void JoinInOrder(std::vector<T*>& list, T* member, uint64_t& next_order);
  static bool WantsMerge(const MeshView& view);
  void UpdateStill();
  bool StillIsCurrent();
  void RebuildStill();
  World& world_;
  std::unique_ptr<Gpu> gpu_;
  std::unique_ptr<Still> still_;
  std::vector<std::pair<int, std::function<void()>>> overlays_;
  int next_overlay_ = 1;
  FrameStats stats_;
  std::vector<std::string> reported_;  // mesh errors already logged
  std::vector<MeshView*> drawers_;
  std::vector<Light*> lights_;
  std::vector<Camera*> cameras_;
  std::vector<SceneLook*> looks_;
  uint64_t next_order_ = 1;
};

}  // namespace eng
