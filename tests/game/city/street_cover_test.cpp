// Every place the cat can reach in a mission lies in the city, not on the
// bare ground plane under it. Each mission scene is loaded; the walkable
// area (where a ray down from above first meets the ground) is sampled on a
// grid; at each spot the default follow camera is put behind the cat facing
// each of the four street directions, and rays through the screen are
// followed to what they meet first: a piece of the city (the box around any
// never-moving mesh: road, pavement, yard, lawn, building, wall, prop) or
// the ground plane itself. Only a sliver of any view may be bare ground.
// And no lamp post or pole hides the running cat from the camera for long.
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

// A thin upright prop: a lamp post, a sign's pole, a tree's trunk.
struct Pole {
  float x, z, bottom, top, radius;
};

// The cat runs straight along every street and yard, one line every metre
// in both directions, at its running speed, with the camera behind it, to
// its side or anywhere round it in steps of 45 degrees (the camera keeps
// its yaw while the stick steers the cat any way). A lamp post or a pole
// may cross the line from the camera to the cat, but never for long: the
// longest stretch a pole hides the cat is at most 0.4 s. A pole on the
// cat's own line is one it runs round, so that one does not count there.
TEST_P(MissionStreets, NoPoleHidesTheRunningCatForLong) {
  auto* follow = world.FindAllTagged("MainCamera").at(0)->Get<game::ARPGCameraController>();
  ASSERT_NE(follow, nullptr);
  std::vector<Pole> poles;
  for (eng::SceneObject* o : world.AllObjects()) {
    auto* shape = o->Get<eng::CapsuleShape>();
    if (!shape || !o->activeInTree() || shape->radius > 0.3f || shape->height < 2) continue;
    const Vec3 at = o->transform().position() + shape->center;
    poles.push_back({at.x, at.z, at.y - shape->height / 2, at.y + shape->height / 2, shape->radius});
  }
  ASSERT_GE(poles.size(), 32u) << "the lamps are found";

  constexpr float kSpeed = 6, kStep = 0.25f;  // metres a second; metres between looks
  auto walkable = [&](Vec3 p) {
    eng::RayHit below;
    return eng::Physics::CastRay(world, p + Vec3(0, 30, 0), Vec3(0, -1, 0), 40, eng::kRayLayers, &below) &&
           below.sceneObject() && below.sceneObject()->HasTag("Ground");
  };
  auto hidden = [&](Vec3 cat, float yaw, const std::vector<char>& skip) {
    const eng::Quat turn = eng::Euler(follow->camXAngle, yaw, 0);
    const Vec3 eye = cat - turn * Vec3(0, 0, 1) * follow->startingDistance + Vec3(0, follow->targetHeight, 0);
    const Vec3 body = cat + Vec3(0, 0.35f, 0);
    for (size_t n = 0; n < poles.size(); ++n) {
      if (skip[n]) continue;
      const Pole& p = poles[n];
      // The nearest point of the sight line to the pole's axis, on the ground plane.
      const float dx = body.x - eye.x, dz = body.z - eye.z;
      const float t = std::clamp(((p.x - eye.x) * dx + (p.z - eye.z) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
      const Vec3 q = eye + (body - eye) * t;
      if (t > 0 && t < 1 && std::hypot(q.x - p.x, q.z - p.z) < p.radius + 0.1f && q.y > p.bottom && q.y < p.top)
        return true;
    }
    return false;
  };
  float longest = 0;
  std::string where;
  constexpr int kSteps = int(96 / kStep) + 1;
  for (int line = -48; line <= 48; ++line)
    for (bool along_x : {false, true}) {
      auto spot = [&](int i) {
        const float u = -48 + i * kStep;
        return along_x ? Vec3(u, 0.05f, float(line)) : Vec3(float(line), 0.05f, u);
      };
      std::vector<char> open(kSteps), on_line(poles.size());
      for (size_t n = 0; n < poles.size(); ++n)
        on_line[n] = std::fabs((along_x ? poles[n].z : poles[n].x) - float(line)) < poles[n].radius + 0.3f;
      for (int i = 0; i < kSteps; ++i) open[i] = walkable(spot(i));
      for (int heading : {1, -1})
        for (float turn = 0; turn < 360; turn += 45) {
          const float yaw = (along_x ? (heading > 0 ? 90.0f : 270.0f) : (heading > 0 ? 0.0f : 180.0f)) + turn;
          float run = 0;
          for (int k = 0; k < kSteps; ++k) {
            const int i = heading > 0 ? k : kSteps - 1 - k;
            if (!open[i]) {
              run = 0;
              continue;
            }
            run = hidden(spot(i), yaw, on_line) ? run + kStep / kSpeed : 0;
            if (run > longest) {
              longest = run;
              std::ostringstream w;
              w << "the cat running " << (along_x ? "along x" : "along z") << " at (" << spot(i).x << ", " << spot(i).z
                << ") with the camera at yaw " << yaw;
              where = w.str();
            }
          }
        }
    }
  EXPECT_LE(longest, 0.4f) << GetParam() << ": a pole hides the cat for " << longest << " s, " << where;
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionStreets,
                         testing::Values("Mission1", "Mission2", "Mission4", "ChallengeLight", "ChallengeHard"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
