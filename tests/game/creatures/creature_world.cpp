/*
 * Builds and drives the small physics world in which the creature tests run. The constructor
 * resets the game-wide state, fixes the random seed, gives the world an in-memory store and silent
 * audio, and installs the scene files. Load must come next, since it creates the cat that MoveCat
 * dereferences. Tests then advance time through Frames or RunUntil and inspect objects, the log or
 * the play log.
 */
#include "creature_world.h"

#include <cmath>

#include "engine/scene_file.h"

namespace creatures_test {

// `physics` refers to a service owned by `world`, so `world` must stay declared before it.
CreatureWorld::CreatureWorld() : physics(world.GetService<eng::PhysicsWorld>()) {
  game::ResetGameWide();
  world.log.SetCapture(true);
  world.random.Seed(7);
  prefs = std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory());
  world.SetPrefs(prefs);
  world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
  EXPECT_EQ(eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings()), "");
}

CreatureWorld::~CreatureWorld() { game::ResetGameWide(); }

void CreatureWorld::Load(const std::string& objects, eng::Vec3 cat_at) {
  auto num = [](float v) { return eng::FloatExact(v); };
  std::string text = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "scale": [200, 1, 200], "components": [{"type": "BoxShape"}]},
    {"name": "Cat", "tag": "Player", "position": [)" +
                     num(cat_at.x) + ", " + num(cat_at.y) + ", " + num(cat_at.z) + R"(],
     "components": [{"type": "Walker", "fields": {"center": [0, 0.6, 0], "radius": 0.3, "height": 1.2}}]})";
  if (!objects.empty()) text += ",\n" + objects;
  text += "]}";
  const std::string err = world.GetService<eng::SceneFiles>().LoadText(text, "creature test scene");
  // A fatal assertion leaves Load alone, not the calling test, which carries on with `cat`
  // possibly null.
  ASSERT_EQ(err, "") << text;
  cat = world.FindNamed("Cat");
  ASSERT_NE(cat, nullptr);
}

void CreatureWorld::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world.Frame(dt);
}

bool CreatureWorld::RunUntil(const std::function<bool()>& done, float seconds) {
  // The condition is checked before each frame and once after the last, so one that already holds
  // costs no frames.
  for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
    if (done()) return true;
    world.Frame(kDt);
  }
  return done();
}

void CreatureWorld::MoveCat(eng::Vec3 feet) { cat->transform().SetPosition(feet); }

eng::SceneObject* CreatureWorld::Get(const std::string& path) { return world.FindByPath(path); }

size_t CreatureWorld::Played(const std::string& clip, bool one_shot) const {
  const auto* audio = world.FindService<eng::AudioService>();
  size_t n = 0;
  if (audio)
    for (const auto& r : audio->playLog())
      if (r.clip == clip && r.oneShot == one_shot) ++n;
  return n;
}

// Tolerance applies to each axis separately, not to the distance. A NaN coordinate fails every
// comparison and so counts as not near.
testing::AssertionResult Near(eng::Vec3 actual, eng::Vec3 expected, float tolerance) {
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                     << expected.x << ", " << expected.y << ", " << expected.z << ") within "
                                     << tolerance;
}

}  // namespace creatures_test
