// The content that ships with the game starts, and the test ground has what
// the movement and camera checks rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "engine/render.h"
#include "engine/scene_file.h"
#include "run_catgame.h"

namespace {

// Through the program, which has the game's own components too.
TEST(ShippedContent, EverySceneInTheManifestStarts) {
  // Both the error text and the list are checked because an empty manifest would let the loop
  // below pass without starting a single scene.
  std::vector<eng::SceneEntry> scenes;
  ASSERT_EQ(eng::ReadSceneManifest(CATGAME_CONTENT_DIR, scenes), "");
  ASSERT_FALSE(scenes.empty());
  for (auto& s : scenes) {
    // Each scene gets a process of its own with preferences in memory, so nothing one scene leaves
    // behind reaches the next. Two frames are enough to load it and step it.
    auto r = test_support::RunCatgameBinary(
        {"--headless", "--scene", s.name, "--frames", "2", "--prefs", ":memory:", "--quiet"});
    EXPECT_EQ(r.exit_code, 0) << s.file << ": " << r.err;
  }
}

TEST(ShippedContent, TestGroundHasGroundRampBoxCameraAndLight) {
  eng::World world;
  ASSERT_EQ(eng::InstallSceneFiles(world, {CATGAME_CONTENT_DIR}), "");
  const eng::SceneEntry* scene = world.FindScene("test_ground");
  ASSERT_NE(scene, nullptr);
  // The switch happens at once, so the lookups below need no frame, and nothing has moved the
  // objects yet.
  ASSERT_EQ(world.SwitchSceneNow(*scene), "");

  eng::SceneObject* ground = world.FindNamed("Ground");
  ASSERT_NE(ground, nullptr);
  EXPECT_NE(ground->Get<eng::BoxShape>(), nullptr);
  EXPECT_NE(ground->Get<eng::MeshView>(), nullptr);
  EXPECT_NEAR(ground->transform().up().y, 1, 1e-6) << "the ground is not flat";

  eng::SceneObject* ramp = world.FindNamed("Steep Ramp");
  ASSERT_NE(ramp, nullptr);
  EXPECT_NE(ramp->Get<eng::BoxShape>(), nullptr);
  // The y of a unit up vector is the cosine of the tilt: 0.5 gives 60 degrees and passes, 0.7
  // gives about 45.6 and fails. The clamp keeps a rounded value just above 1 from turning acos
  // into NaN.
  float slope = std::acos(std::clamp(ramp->transform().up().y, -1.0f, 1.0f)) * 180 / 3.14159265f;
  EXPECT_GT(slope, 53) << "the ramp must be too steep to walk up";

  EXPECT_NE(world.FindNamed("Box"), nullptr);
  EXPECT_NE(world.FindNamed("Box")->Get<eng::BoxShape>(), nullptr);

  eng::SceneObject* cam = world.FindTagged("MainCamera");
  ASSERT_NE(cam, nullptr);
  EXPECT_NE(cam->Get<eng::Camera>(), nullptr);
  EXPECT_NE(world.FindFirstOf<eng::Light>(), nullptr);
}

}  // namespace
