// The test level in a real window (a virtual display with software GL): the
// game runs 40 frames, saves the window and dumps the scene. The picture must
// hold content, the ginger cat's colour where the cat stands, and the rat,
// the dog and the woman by the start inside the frame with something drawn
// where they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/app/run_catgame.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"

namespace {

struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  eng::Color At(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
};

std::string Text(eng::Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Ginger: clearly more red than green, more green than blue.
bool Ginger(eng::Color c) { return c.r > 0.45f && c.r - c.b > 0.25f && c.g > c.b && c.r > c.g; }

eng::Vec3 Vec(const eng::Json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

class StreetShot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    base_ = std::filesystem::temp_directory_path() / ("catgame-street-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  std::filesystem::path base_;
};

TEST_F(StreetShot, ShowsTheCatAndTheCreaturesOfTheStreet) {
  std::string shot_path = (base_ / "street.png").string(), dump_path = (base_ / "street.json").string();
  auto r = test_support::RunProgram(
      "xvfb-run",
      // Its own range of display numbers: the window smoke tests may be starting a display at the same time.
      {"-a", "-n", "140", "-s", "-screen 0 1280x720x24", CATGAME_BINARY, "--scene", "test_level", "--frames", "40",
       "--screenshot", shot_path, "--dump", dump_path, "--prefs", ":memory:", "--quiet"},
      "", {},
      {"ASAN_OPTIONS=detect_leaks=0", "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  if (const char* keep = std::getenv("CATGAME_KEEP_SHOT"))
    std::filesystem::copy_file(shot_path, keep, std::filesystem::copy_options::overwrite_existing);

  // Read through the engine's own image reader; its row 0 is the bottom, the
  // checks below count rows from the top.
  std::string read_error;
  std::shared_ptr<eng::Texture> picture = eng::Texture::Load(shot_path, &read_error);
  ASSERT_NE(picture, nullptr) << read_error;
  Shot img;
  img.width = picture->width();
  img.height = picture->height();
  img.rgb.reserve(static_cast<size_t>(img.width) * img.height * 3);
  for (int y = img.height - 1; y >= 0; --y)
    for (int x = 0; x < img.width; ++x) {
      const eng::Color c = picture->Texel(x, y);
      for (float channel : {c.r, c.g, c.b})
        img.rgb.push_back(static_cast<unsigned char>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)));
    }
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);

  // Not one flat colour.
  double sum = 0, sq = 0;
  for (unsigned char v : img.rgb) {
    sum += v / 255.0;
    sq += (v / 255.0) * (v / 255.0);
  }
  double mean = sum / static_cast<double>(img.rgb.size());
  EXPECT_GT(std::sqrt(sq / static_cast<double>(img.rgb.size()) - mean * mean), 0.08) << "the picture is nearly flat";

  // Where things stood when the picture was taken, seen from the game's camera.
  std::ifstream in(dump_path);
  eng::Json dump = eng::Json::parse(in);
  std::map<std::string, eng::Json> at;
  for (auto& o : dump["objects"]) at[o["path"].get<std::string>()] = o;
  for (const char* name : {"Main Camera", "Cat", "Resting Rat", "Resting Dog", "Waiting Woman"})
    ASSERT_TRUE(at.count(name)) << name;

  eng::World world;
  world.device().SetScreenSize(img.width, img.height);
  auto* cam_obj = world.CreateObject("Camera");
  cam_obj->transform().localPosition = Vec(at["Main Camera"]["position"]);
  cam_obj->transform().localRotation = eng::Euler(Vec(at["Main Camera"]["rotation"]));
  auto* camera = cam_obj->Attach<eng::Camera>();
  for (auto& c : at["Main Camera"]["components"])
    if (c["type"] == "Camera") {
      camera->fieldOfView = c["fields"]["fieldOfView"].get<float>();
      camera->nearPlane = c["fields"]["nearPlane"].get<float>();
    }

  // The cat: a ginger patch about its middle.
  eng::Vec3 cat = camera->ToScreen(Vec(at["Cat"]["position"]) + eng::Vec3(0, 0.3f, 0));
  ASSERT_GT(cat.z, 0) << "the cat is behind the camera";
  int ginger = 0;
  for (int dy = -20; dy <= 20; ++dy)
    for (int dx = -20; dx <= 20; ++dx)
      ginger += Ginger(img.At(static_cast<int>(cat.x) + dx, static_cast<int>(cat.y) + dy));
  EXPECT_GE(ginger, 15) << "no ginger cat near pixel (" << cat.x << ", " << cat.y
                        << "); there: " << Text(img.At(static_cast<int>(cat.x), static_cast<int>(cat.y)));
  // The others: inside the frame, with more than one colour where they stand.
  for (const char* name : {"Resting Rat", "Resting Dog", "Waiting Woman"}) {
    eng::Vec3 p = camera->ToScreen(Vec(at[name]["position"]) + eng::Vec3(0, 0.15f, 0));
    ASSERT_GT(p.z, 0) << name;
    EXPECT_TRUE(p.x > 20 && p.x < img.width - 20 && p.y > 20 && p.y < img.height - 20)
        << name << " is outside the frame at (" << p.x << ", " << p.y << ")";
    float lo = 3, hi = 0;
    for (int dy = -12; dy <= 12; ++dy)
      for (int dx = -12; dx <= 12; ++dx) {
        eng::Color c = img.At(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
        lo = std::min(lo, c.r + c.g + c.b);
        hi = std::max(hi, c.r + c.g + c.b);
      }
    EXPECT_GT(hi - lo, 0.3f) << name << ": nothing drawn at (" << p.x << ", " << p.y << ")";
  }
}

}  // namespace
