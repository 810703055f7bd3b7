// A real window (skipped only when no display can be opened; CI runs it under
// xvfb-run with Mesa's software GL). A small scene built in code: a ground
// plane, a red box straight ahead of the camera, a blue box to its right, a
// textured yellow box on the left behind a half-faded blue pane, two
// one-sided quads (facing the camera and away), and a sun with shadows. After 60 frames the picture must not be blank
// and must show the camera's view: red in the middle, blue to the right, sky above, the pane blended, the box's shadow
// on the ground. Also: the ImGui renderer, screenshots, reopening the window, and resizing it.
#include <SDL2/SDL.h>
#include <stb_image.h>

#include <cmath>

#include "../../../src/engine/render/imgui_gl.h"
#include "engine/model.h"
#include "engine/window.h"
#include "render/gl.h"
#include "render/window_backend.h"
#include "render_fixture.h"

using eng::Color;
using eng::Vec3;
using eng::Window;
using render_test::ScratchDir;

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Color At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
  Color At(Vec3 screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
};

Image ReadPng(const std::string& path) {
  Image img;
  int comp = 0;
  unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &comp, 3);
  if (!data) return img;
  img.rgb.assign(data, data + static_cast<size_t>(img.width) * img.height * 3);
  stbi_image_free(data);
  return img;
}

float StdDev(const Image& img) {
  double sum = 0, sq = 0;
  size_t n = img.rgb.size();
  for (uint8_t v : img.rgb) {
    sum += v / 255.0;
    sq += (v / 255.0) * (v / 255.0);
  }
  double mean = sum / static_cast<double>(n);
  return static_cast<float>(std::sqrt(std::max(0.0, sq / static_cast<double>(n) - mean * mean)));
}

float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }

std::string Text(Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Every smoke test runs on both paths: desktop GL 3.3 (false) and OpenGL ES 3.0 (true).
class WindowSmoke : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!Window::DisplayAvailable()) GTEST_SKIP() << "no display can be opened (run under xvfb-run)";
    eng::WindowSettings s = eng::DefaultWindowSettings();
    s.title = "render smoke test";
    s.vsync = false;
    s.gles = GetParam();
    s.screenshotFolder = shots_.path().string();
    ASSERT_EQ(window_.Open(s), "");
    ASSERT_EQ(eng::gl::IsEs(), GetParam());
    std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_EQ(version.rfind("OpenGL ES", 0) == 0, GetParam()) << "the context speaks " << version;
    world_.SetDevice(std::make_unique<eng::DesktopDevice>(world_, &window_));
    world_.log.SetCapture(true);
    BuildScene();
  }

  eng::MeshView* Box(const std::string& name, Vec3 at, Vec3 scale, Color color) {
    auto* o = world_.CreateObject(name);
    o->transform().localPosition = at;
    o->transform().localScale = scale;
    auto* r = o->Attach<eng::MeshView>();
    r->material().color = color;
    return r;
  }

  void BuildScene() {
    auto* cam_obj = world_.CreateObject("Main Camera");
    cam_obj->tag = "MainCamera";
    cam_obj->transform().localPosition = {0, 2, -6};
    cam_obj->transform().TurnToward({0, 1, 0});
    camera_ = cam_obj->Attach<eng::Camera>();

    auto* sun = world_.CreateObject("Sun");
    light_dir_ = eng::Normalized({1, -1, 0.6f});  // from the camera's left, shining away and down
    sun->transform().localRotation = eng::LookRotation(light_dir_);
    auto* light = sun->Attach<eng::Light>();
    light->shadows = eng::LightShadows::Soft;

    auto* ground = world_.CreateObject("Ground");
    ground->transform().localScale = {3, 1, 3};
    auto* g = ground->Attach<eng::MeshView>();
    g->mesh = eng::Mesh::Primitive(eng::BuiltinMesh::Plane);
    g->material().color = {0.8f, 0.8f, 0.8f, 1};

    red_ = Box("Red Box", {0, 1, 0}, {1.5f, 1.5f, 1.5f}, Color::Red());
    blue_ = Box("Blue Box", {3.5f, 1, 0}, {1, 1, 1}, {0, 0, 1, 1});
    yellow_ = Box("Yellow Box", {-3, 1, 0}, {1.5f, 1.5f, 1.5f}, Color::White());
    yellow_tex_ = std::make_shared<eng::Texture>(2, 2, eng::PixelFormat::Rgb8, "yellow");
    yellow_tex_->sampling = eng::Sampling::Nearest;
    yellow_tex_->SetTexels(std::vector<Color>(4, {1, 1, 0, 1}));
    yellow_tex_->Upload();
    yellow_->material().mainTexture = yellow_tex_;
    pane_ = Box("Faded Pane", {-3, 1, -1.5f}, {0.6f, 0.6f, 0.1f}, {0, 0, 1, 0.5f});
    // One-sided quads above the boxes: one faces the camera, one faces away.
    facing_ = Box("Facing Quad", {-1.2f, 2.6f, 0}, {0.8f, 0.8f, 1}, Color::Green());
    facing_->mesh = eng::Mesh::Primitive(eng::BuiltinMesh::Quad);
    facing_->material().lit = false;
    away_ = Box("Away Quad", {1.2f, 2.6f, 0}, {0.8f, 0.8f, 1}, {1, 0, 1, 1});
    away_->mesh = eng::Mesh::Primitive(eng::BuiltinMesh::Quad);
    away_->material().lit = false;
    away_->transform().localRotation = eng::Euler(0, 180, 0);
  }

  // One frame drawn but not yet shown, so it can be read back.
  void Draw() {
    window_.PumpEvents(world_);
    world_.Frame(1.0f / 60);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Draw();
      window_.Present();
    }
  }
  Image Shot(const std::string& name) {
    std::string path = shots_ / name;
    std::string err = window_.Screenshot(path);
    EXPECT_EQ(err, "");
    return ReadPng(path);
  }

  ScratchDir shots_{"smoke"};
  Window window_;  // outlives the world, as in the game
  eng::World world_;
  eng::Camera* camera_ = nullptr;
  eng::MeshView *red_ = nullptr, *blue_ = nullptr, *yellow_ = nullptr, *pane_ = nullptr;
  eng::MeshView *facing_ = nullptr, *away_ = nullptr;
  std::shared_ptr<eng::Texture> yellow_tex_;
  Vec3 light_dir_;
};

}  // namespace

TEST_P(WindowSmoke, SixtyFramesShowTheCamerasView) {
  Frames(59);
  Draw();
  Image img = Shot("scene.png");
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  EXPECT_EQ(world_.device().screenWidth(), 1280);

  EXPECT_GT(StdDev(img), 0.08f) << "the picture is (nearly) blank";

  Color centre = img.At(640, 360);
  EXPECT_GT(centre.r, 0.45f) << "centre " << Text(centre);
  EXPECT_LT(centre.g, 0.12f) << "centre " << Text(centre);
  EXPECT_LT(centre.b, 0.12f) << "centre " << Text(centre);

  Vec3 blue_px = camera_->ToScreen(blue_->transform().position());
  EXPECT_GT(blue_px.x, 640) << "the box on the right is drawn on the right";
  Color blue = img.At(blue_px);
  EXPECT_GT(blue.b, 0.45f) << Text(blue);
  EXPECT_LT(blue.r + blue.g, 0.2f) << Text(blue);

  Color sky = img.At(640, 5);
  EXPECT_GT(sky.b, sky.r + 0.1f) << "sky above " << Text(sky);
  Color ground = img.At(640, 715);
  EXPECT_LT(ground.b, ground.r + 0.1f) << "grey ground below, not sky " << Text(ground);
  EXPECT_GT(Brightness(ground), 0.3f) << Text(ground);

  // The yellow comes from the texture (the material itself is white).
  Vec3 yellow_edge = camera_->ToScreen(yellow_->transform().position() + Vec3(-0.6f, 0.5f, -0.75f));
  Color yellow = img.At(yellow_edge);
  EXPECT_GT(yellow.r, 0.4f) << Text(yellow);
  EXPECT_GT(yellow.g, 0.4f) << Text(yellow);
  EXPECT_LT(yellow.b, 0.1f) << Text(yellow);
  // Through the half-faded blue pane: both yellow and blue.
  Color through = img.At(camera_->ToScreen(pane_->transform().position()));
  EXPECT_GT(through.b, 0.2f) << "pane " << Text(through);
  EXPECT_GT(through.r, 0.15f) << "pane " << Text(through);
  EXPECT_LT(through.b, 0.9f * (through.b + through.r)) << "pane " << Text(through);

  // Front faces are drawn, back faces are not; unlit colours come out as they are.
  Color front = img.At(camera_->ToScreen(facing_->transform().position()));
  EXPECT_EQ(front, Color(0, 1, 0, 1)) << "quad facing the camera " << Text(front);
  Color back = img.At(camera_->ToScreen(away_->transform().position()));
  EXPECT_GT(back.b, back.r + 0.1f) << "a quad seen from behind is not drawn: sky shows " << Text(back);
  EXPECT_LT(back.g + 0.05f, back.b) << Text(back);

  // The red box's shadow falls beside it, towards +x; a bit nearer the camera the ground is lit.
  Color shade = img.At(camera_->ToScreen({1.8f, 0, 0.3f}));
  Color lit = img.At(camera_->ToScreen({1.8f, 0, -2.5f}));
  EXPECT_LT(Brightness(shade), 0.75f * Brightness(lit)) << "shadow " << Text(shade) << " lit " << Text(lit);

  const auto& stats = world_.GetService<eng::RenderService>().lastFrame();
  EXPECT_EQ(stats.cameras, 1);
  EXPECT_EQ(stats.objectsDrawn, 7);
  EXPECT_EQ(stats.transparentDrawn, 1);
  EXPECT_GT(stats.shadowCasters, 0);

  // Applied once, uploaded once; a change goes up after its Apply, once.
  EXPECT_EQ(yellow_tex_->uploadCount(), 1);
  yellow_tex_->SetTexel(0, 0, Color::Red());
  Frames(2);
  EXPECT_EQ(yellow_tex_->uploadCount(), 1) << "not applied yet";
  yellow_tex_->Upload();
  Frames(3);
  EXPECT_EQ(yellow_tex_->uploadCount(), 2);

  // Hidden objects are not drawn.
  red_->SetEnabled(false);
  blue_->sceneObject()->SetActiveOwn(false);
  Draw();
  EXPECT_EQ(world_.GetService<eng::RenderService>().lastFrame().objectsDrawn, 5);
  Image after = Shot("hidden.png");
  EXPECT_LT(after.At(640, 360).r - after.At(640, 360).g, 0.2f) << "the red box is gone from the middle";
  window_.Present();
}

TEST_P(WindowSmoke, ImGuiDrawsOverTheScene) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(1280, 720);
  io.IniFilename = nullptr;
  ASSERT_TRUE(io.Fonts->Build());
  // A 1x2 image: bottom row blue, top row yellow (our rows run bottom-up).
  auto stripes = std::make_shared<eng::Texture>(1, 2, eng::PixelFormat::Rgba8, "stripes");
  stripes->sampling = eng::Sampling::Nearest;
  stripes->SetTexel(0, 0, {0, 0, 1, 1});
  stripes->SetTexel(0, 1, {1, 1, 0, 1});
  stripes->Upload();

  auto& renderer = world_.GetService<eng::RenderService>();
  int overlay = renderer.AddOverlay([&] {
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    dl->AddRectFilled({10, 10}, {60, 60}, IM_COL32(0, 255, 0, 255));
    // Top-left uvs of (u, 1 - v): the quad's top shows the texture's top row.
    dl->AddImage(eng::ImGuiTextureId(stripes), {100, 10}, {150, 60}, {0, 1}, {1, 0});
    ImGui::Begin("Hello");
    ImGui::Text("Meow");
    ImGui::End();
    ImGui::Render();
    eng::RenderImGuiDrawData(ImGui::GetDrawData());
  });
  Frames(5);
  Draw();
  Image img = Shot("imgui.png");
  Color green = img.At(35, 35);
  EXPECT_GT(green.g, 0.9f) << Text(green);
  EXPECT_LT(green.r + green.b, 0.1f) << Text(green);
  Color top = img.At(125, 20), bottom = img.At(125, 50);
  EXPECT_GT(top.r, 0.9f) << "image top " << Text(top);
  EXPECT_LT(top.b, 0.1f) << "image top " << Text(top);
  EXPECT_GT(bottom.b, 0.9f) << "image bottom " << Text(bottom);
  EXPECT_LT(bottom.r, 0.1f) << "image bottom " << Text(bottom);
  Color centre = img.At(640, 360);
  EXPECT_GT(centre.r, 0.45f) << "the scene is still under the GUI " << Text(centre);
  EXPECT_EQ(stripes->uploadCount(), 1);
  window_.Present();

  renderer.RemoveOverlay(overlay);
  Draw();
  Image plain = Shot("no-gui.png");
  EXPECT_LT(plain.At(35, 35).g, 0.9f) << "the overlay is gone";
  eng::ImGuiReleaseRenderer();
  ImGui::DestroyContext();
}

TEST_P(WindowSmoke, ScreenshotsReopeningAndResizing) {
  Frames(3);
  // F12 saves the next presented frame into the screenshot folder.
  SDL_Event f12{};
  f12.type = SDL_KEYDOWN;
  f12.key.keysym.sym = SDLK_F12;
  f12.key.keysym.scancode = SDL_SCANCODE_F12;
  window_.FeedEvent(f12, world_);
  Frames(1);
  EXPECT_EQ(window_.lastScreenshotError(), "");
  Image f12_shot = ReadPng((shots_.path() / "catgame-0001.png").string());
  EXPECT_EQ(f12_shot.width, 1280);
  EXPECT_GT(StdDev(f12_shot), 0.08f);

  std::string bad = shots_ / "no-such-folder/shot.png";
  std::string err = window_.Screenshot(bad);
  EXPECT_NE(err.find(bad), std::string::npos) << err;

  // Resizing: the device, the camera and the picture follow.
  SDL_SetWindowSize(eng::WindowBackend::WindowOf(window_), 800, 600);
  for (int i = 0; i < 20 && world_.device().screenWidth() != 800; ++i) {
    SDL_Delay(20);
    Frames(1);
  }
  ASSERT_EQ(world_.device().screenWidth(), 800);
  EXPECT_EQ(world_.device().screenHeight(), 600);
  Draw();
  Image small = Shot("small.png");
  EXPECT_EQ(small.width, 800);
  EXPECT_EQ(small.height, 600);
  EXPECT_GT(small.At(400, 300).r, 0.45f) << Text(small.At(400, 300));
  window_.Present();

  // Closing drops the GL objects; reopening draws the same scene again.
  int uploads = yellow_tex_->uploadCount();
  window_.Close();
  EXPECT_NE(window_.Screenshot(shots_ / "closed.png").find("no window is open"), std::string::npos);
  world_.Frame(1.0f / 60);  // nothing to draw into: no GL calls, no crash
  eng::WindowSettings s = eng::DefaultWindowSettings();
  s.vsync = false;
  s.gles = GetParam();
  ASSERT_EQ(window_.Open(s), "");
  Frames(2);
  Draw();
  Image again = Shot("reopened.png");
  EXPECT_GT(again.At(640, 360).r, 0.45f) << Text(again.At(640, 360));
  EXPECT_EQ(yellow_tex_->uploadCount(), uploads + 1) << "uploaded again into the new context";
  window_.Present();
}

// Edges: with multisampling a slanted edge of a flat red quad on black gets
// in-between reds; without it every pixel is red or black. A scene drawn at
// half size and stretched to the window blurs its edges too, and still fills
// the window.
TEST_P(WindowSmoke, MultisamplingAndRenderScale) {
  for (auto* o : world_.RootObjects())
    if (o != camera_->sceneObject()) o->SetActiveOwn(false);
  camera_->backdrop = eng::Backdrop::SolidColor;
  camera_->clearColor = {0, 0, 0, 1};
  auto* quad = world_.CreateObject("Slanted Quad");
  quad->transform().localPosition = {0, 2, -3};
  quad->transform().localRotation = eng::Euler(0, 0, 30);
  auto* r = quad->Attach<eng::MeshView>();
  r->mesh = eng::Mesh::Primitive(eng::BuiltinMesh::Quad);
  r->material().color = Color::Red();
  r->material().lit = false;
  auto& settings = world_.GetService<eng::RenderService>().settings;

  struct Seen {
    int between = 0;
    Color centre;
  };
  auto look = [&](int samples, float scale) {
    settings.samples = samples;
    settings.renderScale = scale;
    Frames(2);
    Draw();
    Image img = Shot("edges-" + std::to_string(samples) + "-" + std::to_string(scale) + ".png");
    window_.Present();
    Seen seen;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        Color c = img.At(x, y);
        seen.between += c.r > 0.15f && c.r < 0.85f;
      }
    seen.centre = img.At(camera_->ToScreen(quad->transform().position()));
    return seen;
  };
  Seen plain = look(1, 1);
  Seen smooth = look(4, 1);
  Seen half = look(1, 0.5f);
  EXPECT_LT(plain.between, 10) << "in-between pixels without multisampling";
  EXPECT_GT(smooth.between, 200) << "in-between pixels with 4 samples";
  EXPECT_GT(half.between, 200) << "in-between pixels at half size, stretched";
  for (const Seen& s : {plain, smooth, half}) EXPECT_GT(s.centre.r, 0.9f) << Text(s.centre);
  EXPECT_EQ(world_.device().screenWidth(), 1280) << "the window keeps its size";
}

// The same scene drawn on this path and then, in a new window, on the other:
// the two pictures agree within a small tolerance (the shader dialects and the
// ES path's stand-ins for desktop-only calls change nothing one can see).
TEST_P(WindowSmoke, BothPathsDrawTheSamePicture) {
  Frames(9);
  Draw();
  Image mine = Shot("this-path.png");
  window_.Present();
  window_.Close();
  eng::WindowSettings s = eng::DefaultWindowSettings();
  s.vsync = false;
  s.gles = !GetParam();
  ASSERT_EQ(window_.Open(s), "");
  ASSERT_EQ(eng::gl::IsEs(), !GetParam());
  Frames(9);
  Draw();
  Image other = Shot("other-path.png");
  window_.Present();
  ASSERT_EQ(mine.width, other.width);
  ASSERT_EQ(mine.height, other.height);
  ASSERT_GT(StdDev(mine), 0.08f) << "the picture is (nearly) blank";
  double total = 0;
  size_t far_off = 0;
  for (size_t i = 0; i < mine.rgb.size(); ++i) {
    int d = std::abs(int(mine.rgb[i]) - int(other.rgb[i]));
    total += d;
    if (d > 24) ++far_off;
  }
  double mean = total / static_cast<double>(mine.rgb.size()) / 255.0;
  EXPECT_LT(mean, 0.01) << "mean difference per channel";
  EXPECT_LT(static_cast<double>(far_off) / static_cast<double>(mine.rgb.size()), 0.005)
      << "share of channels more than 24/255 apart";
  for (const std::string& line : world_.log.captured()) EXPECT_EQ(line.find("renderer:"), std::string::npos) << line;
}

// A street of identical lamps (one mesh of the city kit, one look) beside
// the scene: with batching they take a few draws, not one or two each
// (shadow map and picture), whether they may move (instanced) or never move
// (merged); and the picture is the one drawn piece by piece.
TEST_P(WindowSmoke, IdenticalLampsTakeAFewDrawsAndLookTheSame) {
  std::string err;
  auto lamp_mesh = eng::ModelMeshByName(CATGAME_CONTENT_DIR, "model:street_lamp", &err);
  ASSERT_NE(lamp_mesh, nullptr) << err;
  auto iron = std::make_shared<eng::Material>();
  iron->color = {0.3f, 0.32f, 0.35f, 1};
  constexpr int kLamps = 40;
  std::vector<eng::MeshView*> lamps;
  for (int i = 0; i < kLamps; ++i) {
    auto* o = world_.CreateObject("Lamp");
    const int column = i % 9, row = i / 9;
    o->transform().localPosition = {-5.0f + 1.25f * static_cast<float>(column), 0,
                                    2.5f + 1.5f * static_cast<float>(row)};
    o->transform().localScale = {0.4f, 0.4f, 0.4f};
    auto* r = o->Attach<eng::MeshView>();
    r->mesh = lamp_mesh;
    r->baseMaterial = i % 2 ? iron : std::make_shared<eng::Material>(*iron);  // the same look, held twice
    lamps.push_back(r);
  }
  auto& renderer = world_.GetService<eng::RenderService>();
  struct Seen {
    Image picture;
    eng::RenderService::FrameStats stats;
  };
  auto look = [&](bool batching, const std::string& name) {
    renderer.settings.batching = batching;
    Frames(2);
    Draw();
    Seen seen{Shot(name), renderer.lastFrame()};
    window_.Present();
    return seen;
  };
  for (bool never_moving : {false, true}) {
    SCOPED_TRACE(never_moving ? "never-moving lamps" : "lamps that may move");
    for (auto* r : lamps) r->neverMoves = never_moving;
    Seen off = look(false, "lamps-off.png");
    Seen on = look(true, "lamps-on.png");
    EXPECT_EQ(on.stats.objectsDrawn, off.stats.objectsDrawn);
    EXPECT_GE(off.stats.objectsDrawn, 7 + kLamps / 2) << "most lamps are in view";
    EXPECT_GE(off.stats.drawCalls, off.stats.objectsDrawn) << "one by one: a draw a piece, and the shadow map's";
    EXPECT_LE(on.stats.drawCalls, 20) << "the lamps take a few draws, not " << kLamps;
    EXPECT_GT(never_moving ? on.stats.mergedDraws : on.stats.instancedDraws, 0);
    EXPECT_EQ(off.stats.instancedDraws + off.stats.mergedDraws, 0);
    ASSERT_EQ(on.picture.rgb.size(), off.picture.rgb.size());
    double total = 0;
    size_t far_off = 0;
    for (size_t i = 0; i < on.picture.rgb.size(); ++i) {
      int d = std::abs(int(on.picture.rgb[i]) - int(off.picture.rgb[i]));
      total += d;
      if (d > 24) ++far_off;
    }
    EXPECT_LT(total / static_cast<double>(on.picture.rgb.size()) / 255.0, 0.003) << "mean difference per channel";
    EXPECT_LT(static_cast<double>(far_off) / static_cast<double>(on.picture.rgb.size()), 0.002)
        << "share of channels more than 24/255 apart";
  }
  for (const std::string& line : world_.log.captured()) EXPECT_EQ(line.find("renderer:"), std::string::npos) << line;
}

// The phone's app events go through SDL's own queue into a live window and
// come out as the game's notices and saves, in the order the phone needs.
class LifecycleJournal : public eng::Component {
 public:
  std::vector<std::string> seen;
  void OnFocusChange(bool f) override { seen.push_back(f ? "focus" : "blur"); }
  void OnPauseChange(bool p) override { seen.push_back(p ? "pause" : "resume"); }
  void OnLowMemory() override { seen.push_back("low memory"); }
};

TEST_P(WindowSmoke, ThePhonesAppEventsThroughTheEventQueue) {
  Frames(3);  // whatever the display said at the start is heard before the journal starts
  auto* journal = world_.CreateObject("journal")->Attach<LifecycleJournal>();
  world_.SetSavePoint([journal](const char* why) { journal->seen.push_back(std::string("save: ") + why); });
  auto push = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  push(SDL_APP_WILLENTERBACKGROUND);
  push(SDL_APP_DIDENTERBACKGROUND);
  push(SDL_APP_LOWMEMORY);
  push(SDL_APP_WILLENTERFOREGROUND);
  push(SDL_APP_DIDENTERFOREGROUND);
  Frames(1);
  EXPECT_EQ(journal->seen, (std::vector<std::string>{"blur", "save: the focus was lost", "pause",
                                                     "save: the game was paused", "resume", "focus", "low memory"}));
  journal->seen.clear();
  push(SDL_APP_TERMINATING);
  Frames(1);
  EXPECT_EQ(journal->seen, (std::vector<std::string>{"blur", "save: the focus was lost", "pause",
                                                     "save: the game was paused", "save: the app is being closed"}));
  EXPECT_TRUE(world_.device().quitRequested());
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowSmoke, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Gles30" : "Gl33"; });
