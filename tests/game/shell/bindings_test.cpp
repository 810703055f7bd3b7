// The shipped scenes as one game: every scene of content/scenes.json loads
// and runs, and every binding of every button, toggle, slider and touch
// button, pressed on its own in a fresh run of its scene, reaches only
// operations and scenes that exist. A press that asks for an unknown scene,
// or a binding whose target is gone, is a dead button.
#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/scene_file.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/game_wide.h"

namespace {

constexpr float kDt = 1.0f / 10.0f;
constexpr float kAfterPress = 4;  // seconds: a load that follows a delay (the splash waits 3)

// Scenes the game names that other parts of the game are still bringing:
// a press that asks for one of them is reported, not failed, while the
// manifest lacks it. Once a scene is in the manifest it is checked like any
// other. (The missions and the achievements screen.)
const std::set<std::string> kAwaited = {"Mission1",       "Mission2",      "Mission4",
                                        "ChallengeLight", "ChallengeHard", "AboutAchivements"};

// A world set up as the game sets one up, headless, with the shipped content.
struct Game {
  Game() {
    game::ResetGameWide();
    world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
    world.log.SetCapture(true);
    world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
    error = eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings());
    eng::RunWorldSetup(world);
  }
  ~Game() { game::ResetGameWide(); }
  std::string Load(const std::string& scene) {
    if (!error.empty()) return error;
    const eng::SceneEntry* entry = world.FindScene(scene);
    if (!entry) return "no scene " + scene;
    return world.SwitchSceneNow(*entry);
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / kDt); ++i) world.Frame(kDt);
  }
  eng::World world;
  std::string error;
};

std::vector<std::string> ManifestScenes() {
  std::vector<eng::SceneEntry> entries;
  std::vector<std::string> names;
  if (eng::ReadSceneManifest(eng::DefaultSceneFileSettings().contentRoot, entries).empty())
    for (auto& e : entries) names.push_back(e.name);
  return names;
}

// The bindings of every pressable widget of the world, by object path.
struct Press {
  std::string path;
  std::string widget;
  size_t index;  // in the widget's list
};
std::vector<const std::vector<eng::Binding>*> BindingLists(eng::SceneObject* o, std::vector<std::string>* kinds) {
  std::vector<const std::vector<eng::Binding>*> out;
  auto add = [&](const std::vector<eng::Binding>& b, const char* kind) {
    out.push_back(&b);
    if (kinds) kinds->push_back(kind);
  };
  if (auto* b = o->Get<eng::Button>()) add(b->onPress, "Button");
  if (auto* t = o->Get<eng::Toggle>()) add(t->onChange, "Toggle");
  if (auto* s = o->Get<eng::Slider>()) add(s->onChange, "Slider");
  if (auto* t = o->Get<eng::TouchButton>()) add(t->onPress, "TouchButton");
  return out;
}
std::vector<Press> Presses(eng::World& world) {
  std::vector<Press> out;
  for (auto* o : world.AllObjects()) {
    if (o->isTemplate() || o->IsDestroyed()) continue;
    std::vector<std::string> kinds;
    auto lists = BindingLists(o, &kinds);
    for (size_t l = 0; l < lists.size(); ++l)
      if (!lists[l]->empty()) out.push_back({o->Path(), kinds[l], l});
  }
  return out;
}

std::vector<std::string> UnknownSceneLines(const eng::World& world) {
  std::vector<std::string> out;
  for (auto& l : world.log.captured())
    if (l.find("no scene is named") != std::string::npos || l.find("no scene has build index") != std::string::npos)
      out.push_back(l);
  return out;
}

class EveryScene : public testing::TestWithParam<std::string> {};

TEST(SceneManifest, IsReadAndHoldsTheFiveIndexedScenesAndThePassThrough) {
  std::vector<eng::SceneEntry> entries;
  ASSERT_EQ(eng::ReadSceneManifest(eng::DefaultSceneFileSettings().contentRoot, entries), "");
  std::set<int> indices;
  std::set<std::string> names;
  for (auto& e : entries) {
    indices.insert(e.index);
    names.insert(e.name);
  }
  for (int i = 0; i <= 4; ++i) EXPECT_TRUE(indices.count(i)) << "build index " << i;
  for (const char* n : {"SelectionMission", "SelectionCat", "AboutMission", "HowPlay", "EmptyScene"})
    EXPECT_TRUE(names.count(n)) << n;
}

TEST_P(EveryScene, LoadsRunsAndEveryPressReachesAnExistingOperationAndScene) {
  std::vector<Press> presses;
  {
    Game g;
    ASSERT_EQ(g.Load(GetParam()), "");
    g.Seconds(1);
    ASSERT_EQ(g.world.fatalError(), "");
    presses = Presses(g.world);
  }
  std::vector<std::string> awaited;
  for (const Press& p : presses) {
    Game g;
    ASSERT_EQ(g.Load(GetParam()), "");
    g.world.Frame(kDt);
    eng::SceneObject* o = nullptr;
    for (auto* x : g.world.AllObjects())
      if (!x->isTemplate() && x->Path() == p.path) o = x;
    ASSERT_NE(o, nullptr) << p.path << " is gone after one frame";
    auto lists = BindingLists(o, nullptr);
    ASSERT_LT(p.index, lists.size());
    const std::vector<eng::Binding> bindings = *lists[p.index];
    for (size_t i = 0; i < bindings.size(); ++i)
      EXPECT_TRUE(bindings[i].Call()) << GetParam() << ": " << p.widget << " " << p.path << " binding " << i << " ("
                                      << bindings[i].component << "." << bindings[i].operation << ") reaches nothing";
    g.Seconds(kAfterPress);
    EXPECT_EQ(g.world.fatalError(), "") << p.path;
    for (const std::string& line : UnknownSceneLines(g.world)) {
      bool waiting = false;
      for (const std::string& name : kAwaited)
        if (line.find("'" + name + "'") != std::string::npos && !g.world.FindScene(name)) waiting = true;
      if (waiting)
        awaited.push_back(p.path + ": " + line);
      else
        ADD_FAILURE() << GetParam() << ": " << p.widget << " " << p.path << " is a dead button: " << line;
    }
  }
  for (const std::string& a : awaited) std::cout << "[ awaited  ] " << GetParam() << ": " << a << "\n";
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryScene, testing::ValuesIn(ManifestScenes()), [](const auto& info) {
  std::string n = info.param;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

}  // namespace
