// What the follow camera shows in each mission: the game runs headless, dumps
// the scene at its first frame and after the cat has run ahead for 5 s, and
// the cat's model is projected through the dumped camera at each phone
// screen. The cat must stand in the lower middle of the screen at 8-15% of
// its height, and the camera must look low enough that the top of the
// screen is above the horizon (the sky and the buildings' fronts in view)
// without looking straight ahead at the cat's feet; the cat's paws stay
// clear of the radar at the bottom of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app/run_catgame.h"
#include "engine/json_file.h"
#include "engine/math.h"
#include "engine/model.h"

namespace {

using eng::Vec3;

struct Screen {
  const char* name;
  float width, height;
};
constexpr Screen kScreens[] = {{"2400x1080", 2400, 1080}, {"1600x720", 1600, 720}, {"1280x720", 1280, 720}};

struct Pose {
  Vec3 position;
  eng::Quat rotation;
};

struct Seen {
  Pose camera, cat;
  float fieldOfView = 0;
  std::string catModel;
  float radarSize = 0;  // the radar's side as a share of the screen's width, at the bottom middle
};

Vec3 Read(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

// The camera and the cat of a dump.
Seen FromDump(const std::string& path) {
  Seen seen;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  nlohmann::json dump;
  EXPECT_EQ(eng::ParseJsonText(text, path, dump), "");
  bool camera = false, cat = false;
  for (const auto& o : dump["objects"]) {
    const std::string p = o["path"];
    for (const auto& c : o["components"])
      if (c["type"] == "NewradarSystem") seen.radarSize = c["fields"]["radarSize"];
    if (p != "Main Camera" && p != "Cat") continue;
    Pose pose{Read(o["position"]), eng::Euler(Read(o["rotation"]))};
    for (const auto& c : o["components"]) {
      if (c["type"] == "Camera") seen.fieldOfView = c["fields"]["fieldOfView"];
      if (c["type"] == "Model") seen.catModel = c["fields"]["model"];
    }
    (p == "Cat" ? seen.cat : seen.camera) = pose;
    (p == "Cat" ? cat : camera) = true;
  }
  EXPECT_TRUE(camera && cat) << path << " lacks the main camera or the cat";
  return seen;
}

// The cat's box on the screen, in fractions of the screen from the top left.
struct Box {
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  bool behind = false;
};

// Every vertex of the cat's model (its skinned mesh sits at the model's
// origin, in its resting pose) through the dumped camera.
Box Project(const Seen& s, const eng::ModelAsset& model, float aspect) {
  const Vec3 forward = s.camera.rotation * Vec3(0, 0, 1), up = s.camera.rotation * Vec3(0, 1, 0),
             right = s.camera.rotation * Vec3(1, 0, 0);
  const float t = std::tan(glm::radians(s.fieldOfView) / 2);
  Box box;
  for (const auto& mesh : model.meshes)
    for (const auto& part : mesh)
      for (const Vec3& v : part.mesh->vertices) {
        const Vec3 d = s.cat.position + s.cat.rotation * v - s.camera.position;
        const float depth = glm::dot(d, forward);
        if (depth <= 0.05f) {
          box.behind = true;
          continue;
        }
        const float x = 0.5f + 0.5f * glm::dot(d, right) / (depth * t * aspect);
        const float y = 0.5f - 0.5f * glm::dot(d, up) / (depth * t);
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// The camera's pitch in degrees below the horizon.
float PitchDown(const Seen& s) {
  const Vec3 forward = s.camera.rotation * Vec3(0, 0, 1);
  return glm::degrees(std::asin(std::clamp(-forward.y, -1.0f, 1.0f)));
}

struct MissionCase {
  const char* scene;
  bool startButton;  // the timed rows and the survival race start on a tap
};

class MissionCameraView : public testing::TestWithParam<MissionCase> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("catgame-camera-" + std::to_string(::getpid()) + "-" + GetParam().scene);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

TEST_P(MissionCameraView, ShowsTheCatLowInTheMiddleAndTheStreetAhead) {
  const MissionCase& c = GetParam();
  const std::string first = (dir_ / "first.json").string(), ran = (dir_ / "ran.json").string(),
                    script = (dir_ / "run.txt").string();
  {
    std::ofstream out(script);
    out << "1 dump " << first << "\n";
    if (c.startButton) out << "2 press StartScreen/StartButton\n";
    out << "3 axis Vertical 1\n";
    out << "303 dump " << ran << "\n";  // 5 s of running at 60 frames a second
  }
  auto r = test_support::RunCatgameBinary(
      {"--headless", "--scene", c.scene, "--frames", "304", "--script", script, "--prefs", ":memory:", "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const Seen at_start = FromDump(first), after_run = FromDump(ran);
  ASSERT_FALSE(at_start.catModel.empty());
  ASSERT_GT(at_start.radarSize, 0);
  std::string error;
  auto model = eng::ModelAsset::LoadNamed(CATGAME_CONTENT_DIR, at_start.catModel, &error);
  ASSERT_TRUE(model) << error;
  ASSERT_FALSE(model->meshes.empty());
  // The cat has run: the second dump is not the first one again.
  EXPECT_GT(glm::length(after_run.cat.position - at_start.cat.position), 10.0f) << "the cat did not run";

  for (const auto& [when, seen] : {std::pair{"at the start", at_start}, std::pair{"after 5 s of running", after_run}}) {
    const float pitch = PitchDown(seen);
    // Looking down at the cat, and the top of the screen above the horizon.
    EXPECT_GE(pitch, 5.0f) << c.scene << " " << when;
    EXPECT_LE(pitch, seen.fieldOfView / 2 - 5) << c.scene << " " << when << ": the sky is out of view";
    for (const Screen& screen : kScreens) {
      const Box box = Project(seen, *model, screen.width / screen.height);
      SCOPED_TRACE(std::string(c.scene) + " " + when + " at " + screen.name);
      ASSERT_FALSE(box.behind);
      const float tall = box.bottom - box.top, across = (box.left + box.right) / 2, down = (box.top + box.bottom) / 2;
      EXPECT_GE(tall, 0.08f);
      EXPECT_LE(tall, 0.15f);
      EXPECT_GE(across, 1.0f / 3);
      EXPECT_LE(across, 2.0f / 3);
      EXPECT_GE(down, 0.5f) << "the cat stands above the middle of the screen";
      EXPECT_LE(down, 5.0f / 6) << "the cat stands at the bottom edge";
      EXPECT_GE(box.top, 0.0f);
      // Its paws stay above the radar.
      EXPECT_LE(box.bottom, 1.0f - seen.radarSize * screen.width / screen.height) << "the radar hides the cat's paws";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionCameraView,
                         testing::Values(MissionCase{"Mission1", false}, MissionCase{"Mission2", false},
                                         MissionCase{"Mission4", true}, MissionCase{"ChallengeLight", true},
                                         MissionCase{"ChallengeHard", true}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
