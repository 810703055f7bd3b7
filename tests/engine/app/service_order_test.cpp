// Services run every frame hook in the one order that ServiceOrder declares,
// whatever order the game happened to make them in: here they are made in
// the reverse of that order, and each hook must still go through them in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/gui.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/scene_file.h"
#include "engine/world.h"

namespace {

std::vector<std::string>* journal = nullptr;

// A service that notes each hook it runs, under its name.
template <int N>
struct Probe : eng::Service {
  explicit Probe(eng::World&) {}
  static std::string Name();
  void Note(const std::string& hook) { journal->push_back(hook + " " + Name()); }
  void OnRoutePointer() override { Note("route"); }
  void OnPhysics(float) override { Note("physics"); }
  void OnAfterFrame(float) override { Note("after frame"); }
  void OnAfterLateFrame(float) override { Note("after late"); }
  bool OnGuiPasses() override {
    Note("gui");
    return false;
  }
  void OnRender() override { Note("render"); }
  void OnEndFrame() override { Note("end"); }
  void OnSceneUnloaded() override { Note("unloaded"); }
};
using First = Probe<0>;
using Middle = Probe<1>;
using Last = Probe<2>;
template <>
std::string First::Name() {
  return "first";
}
template <>
std::string Middle::Name() {
  return "middle";
}
template <>
std::string Last::Name() {
  return "last";
}

}  // namespace

// The probes take three places of the declared order (no engine service of
// those places is made in these tests).
namespace eng {
template <>
inline constexpr ServiceOrder kServiceOrderOf<First> = ServiceOrder::Gui;
template <>
inline constexpr ServiceOrder kServiceOrderOf<Middle> = ServiceOrder::Physics;
template <>
inline constexpr ServiceOrder kServiceOrderOf<Last> = ServiceOrder::Render;
}  // namespace eng

namespace {

TEST(ServiceOrder, EveryHookRunsInTheDeclaredOrderWhateverOrderTheServicesWereMadeIn) {
  std::vector<std::string> steps;
  journal = &steps;
  {
    eng::World world;
    ASSERT_EQ(world.SetBuildList({{0, "Next", "next.json"}}), "");
    world.SetSceneFileLoader([](eng::World&, const eng::SceneEntry&) { return std::string(); });
    world.GetService<Last>();
    world.GetService<Middle>();
    world.GetService<First>();
    world.SwitchScene("Next");
    world.Frame(0.02f);
  }
  journal = nullptr;
  std::vector<std::string> expected;
  for (const char* hook : {"route", "physics", "after frame", "after late", "gui", "render", "unloaded", "end"})
    for (const char* who : {"first", "middle", "last"}) expected.push_back(std::string(hook) + " " + who);
  EXPECT_EQ(steps, expected);
}

TEST(ServiceOrder, TheEngineServicesTakeTheirDeclaredPlaces) {
  eng::World world;
  // Reverse of the declared order, the game's own service in between.
  struct GameService : eng::Service {
    explicit GameService(eng::World&) {}
  };
  auto& render = world.GetService<eng::RenderService>();
  auto& audio = world.GetService<eng::AudioService>();
  auto& clips = world.GetService<eng::ClipService>();
  auto& game = world.GetService<GameService>();
  auto& physics = world.GetService<eng::PhysicsWorld>();
  auto& gui = world.GetService<eng::GuiService>();
  auto& files = world.GetService<eng::SceneFiles>();
  std::vector<eng::Service*> expected = {&files, &gui, &game, &physics, &clips, &audio, &render};
  EXPECT_EQ(world.servicesInOrder(), expected);
  EXPECT_EQ(game.order(), eng::ServiceOrder::Game);
}

}  // namespace
