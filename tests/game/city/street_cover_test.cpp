// Every place the cat can reach in a mission lies in the city, not on the
// bare ground plane under it. Each mission scene is loaded; the walkable
// area (where a ray down from above first meets the ground) is sampled on a
// grid; at each spot the default follow camera is put behind the cat facing
// each of the four street directions, and rays through the screen are
// followed to what they meet first: a piece of the city (the box around any
// never-moving mesh: road, pavement, yard, lawn, building, wall, prop) or
// the ground plane itself. Only a sliver of any view may be bare ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/scene_file.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/player/arpg_camera_controller.h"

namespace {

using eng::Vec3;

struct Aabb {
  Vec3 low, high;
  bool Holds(Vec3 p) const {
    return p.x > low.x && p.x < high.x && p.y > low.y && p.y < high.y && p.z > low.z && p.z < high.z;
  }
};

// Distance along the ray to the box, or infinity.
float Hit(const Aabb& box, Vec3 from, Vec3 dir) {
  float near = 0, far = std::numeric_limits<float>::infinity();
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(dir[a]) < 1e-8f) {
      if (from[a] < box.low[a] || from[a] > box.high[a]) return std::numeric_limits<float>::infinity();
      continue;
    }
    float t0 = (box.low[a] - from[a]) / dir[a], t1 = (box.high[a] - from[a]) / dir[a];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    if (near > far) return std::numeric_limits<float>::infinity();
  }
  return near;
}

// The boxes around every never-moving piece of the city but the ground.
std::vector<Aabb> CityPieces(eng::World& world) {
  std::vector<Aabb> out;
  for (eng::SceneObject* o : world.AllObjects()) {
    if (!o->activeInTree() || o->HasTag("Ground")) continue;
    auto* view = o->Get<eng::MeshView>();
    if (!view || !view->neverMoves || !view->mesh) continue;
    const eng::Mat4 m = o->transform().LocalToWorld();
    const Vec3 lo = view->mesh->boundsMin(), hi = view->mesh->boundsMax();
    Aabb box{Vec3(std::numeric_limits<float>::infinity()), Vec3(-std::numeric_limits<float>::infinity())};
    for (int i = 0; i < 8; ++i) {
      const Vec3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
      const Vec3 w = Vec3(m * eng::Vec4(c, 1));
      box.low = glm::min(box.low, w);
      box.high = glm::max(box.high, w);
    }
    out.push_back(box);
  }
  return out;
}

// Which spots of the ground a piece stands on or lies over, on a 0.25 m grid
// out to 150 m around the middle: a ray that meets the ground there meets
// the piece first (a tile's top, a building's foot).
class GroundCover {
 public:
  explicit GroundCover(const std::vector<Aabb>& pieces) : cells_(size_t(kCells) * kCells, false) {
    for (const Aabb& box : pieces) {
      if (box.low.y > 0.05f || box.high.y < 0) continue;  // not on the ground
      for (int i = Cell(box.low.x); i <= Cell(box.high.x); ++i)
        for (int j = Cell(box.low.z); j <= Cell(box.high.z); ++j)
          if (i >= 0 && j >= 0 && i < kCells && j < kCells) cells_[size_t(i) * kCells + j] = true;
    }
  }
  bool Covered(float x, float z) const {
    // A spot counts when its cell and the cell beside it towards the
    // middle are both covered, so a box's rounded-out edge covers nothing.
    const int i = Cell(x), j = Cell(z);
    if (i < 1 || j < 1 || i >= kCells - 1 || j >= kCells - 1) return false;
    return cells_[size_t(i) * kCells + j] && cells_[size_t(i - (x > 0 ? 1 : -1)) * kCells + j - (z > 0 ? 1 : -1)];
  }

 private:
  static constexpr float kReach = 150, kStep = 0.25f;
  static constexpr int kCells = int(2 * kReach / kStep);
  static int Cell(float v) { return int(std::floor((v + kReach) / kStep)); }
  std::vector<bool> cells_;
};

class MissionStreets : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    game::ResetGameWide();
    world.log.SetCapture(true);
    world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
    ASSERT_EQ(eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings()), "");
    const eng::SceneEntry* scene = world.FindScene(GetParam());
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(world.SwitchSceneNow(*scene), "");
    world.Frame(1.0f / 60);  // the sliders' values reach the camera
  }
  void TearDown() override { game::ResetGameWide(); }
  eng::World world;
};

TEST_P(MissionStreets, NoViewFromTheWalkableAreaShowsBareGround) {
  auto cameras = world.FindAllTagged("MainCamera");
  ASSERT_EQ(cameras.size(), 1u);
  auto* follow = cameras[0]->Get<game::ARPGCameraController>();
  ASSERT_NE(follow, nullptr);
  auto* lens = cameras[0]->Get<eng::Camera>();
  ASSERT_NE(lens, nullptr);
  const std::vector<Aabb> pieces = CityPieces(world);
  ASSERT_GT(pieces.size(), 100u);
  const GroundCover cover(pieces);

  constexpr int kAcross = 32, kDown = 18;  // rays through a 16:9 screen
  const float t = std::tan(glm::radians(lens->fieldOfView) / 2), aspect = 16.0f / 9;
  int spots = 0, views = 0;
  float worst = 0;
  std::string worst_at;
  for (float x = -48; x <= 48; x += 4) {
    for (float z = -48; z <= 48; z += 4) {
      eng::RayHit below;
      if (!eng::Physics::CastRay(world, Vec3(x, 30, z), Vec3(0, -1, 0), 40, eng::kRayLayers, &below)) continue;
      if (!below.sceneObject() || !below.sceneObject()->HasTag("Ground")) continue;  // a building or a prop
      ++spots;
      const Vec3 cat(x, 0.05f, z);
      for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
        const eng::Quat turn = eng::Euler(follow->camXAngle, yaw, 0);
        const Vec3 forward = turn * Vec3(0, 0, 1), up = turn * Vec3(0, 1, 0), right = turn * Vec3(1, 0, 0);
        const Vec3 eye = cat - forward * follow->startingDistance + Vec3(0, follow->targetHeight, 0);
        int bare = 0;
        for (int i = 0; i < kAcross; ++i)
          for (int j = 0; j < kDown; ++j) {
            const float sx = ((i + 0.5f) / kAcross * 2 - 1) * t * aspect, sy = (1 - (j + 0.5f) / kDown * 2) * t;
            const Vec3 dir = glm::normalize(forward + right * sx + up * sy);
            if (dir.y >= 0) continue;  // the sky, or whatever stands in front of it
            const float ground = -eye.y / dir.y;
            const Vec3 spot = eye + dir * ground;
            if (cover.Covered(spot.x, spot.z)) continue;
            float nearest = std::numeric_limits<float>::infinity();
            for (const Aabb& box : pieces)
              if (!box.Holds(eye)) nearest = std::min(nearest, Hit(box, eye, dir));  // a box around the eye fades
            if (ground < nearest) ++bare;
          }
        ++views;
        const float share = float(bare) / (kAcross * kDown);
        if (share > worst) {
          worst = share;
          std::ostringstream where;
          where << "the cat at (" << x << ", " << z << ") with the camera facing yaw " << yaw;
          worst_at = where.str();
        }
      }
    }
  }
  EXPECT_GT(spots, 200) << "the walkable area is sampled";
  EXPECT_LE(worst, 0.02f) << GetParam() << ": " << worst * 100 << "% of the view is bare ground, " << worst_at;
  EXPECT_GT(views, 0);
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionStreets,
                         testing::Values("Mission1", "Mission2", "Mission4", "ChallengeLight", "ChallengeHard"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
