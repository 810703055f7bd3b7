// The GUI's share of a frame (pointer routing, the passes and the drawing),
// in a scene with a canvas of buttons, a touch stick and an immediate-mode
// menu, beside 0 or 10,000 objects that have no GUI part. The GUI keeps its
// own lists (widgets join and leave in their switch steps; GUI passes go only
// to classes with an OnGuiPass step), so the two sizes should cost the same:
// compare the times of /0 and /10000 (within noise).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/gui.h"
#include "engine/reflect.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace {

// A scene object's behaviour that has nothing to do with the GUI.
struct Prop : eng::Component {
  int frames = 0;
  void OnFrame() override { ++frames; }
};
const bool kPropRegistered = eng::RegisterComponent<Prop>("BenchGuiProp", [](auto&) {});

struct Menu : eng::Component {
  float volume = 0.5f;
  void OnGuiPass() override {
    eng::Gui::Box({200, 50, 400, 300}, "Menu");
    for (int i = 0; i < 6; ++i) eng::Gui::Button({220, 90 + 36.0f * i, 360, 30}, "Option " + std::to_string(i));
    volume = eng::Gui::SlideBar({220, 320, 360, 16}, volume, 0, 1);
  }
};

eng::SceneObject* Box(eng::World& world, eng::SceneObject* parent, const std::string& name, eng::Vec2 centre,
                      eng::Vec2 size) {
  eng::SceneObject* o = world.CreateObject(name, parent);
  auto* box = o->Attach<eng::UiBox>();
  box->anchorLow = box->anchorHigh = {0, 0};
  box->offset = {centre.x, 600 - centre.y};
  box->extraSize = size;
  return o;
}

void BM_GuiFrameBesideIdleObjects(benchmark::State& state) {
  if (!kPropRegistered) return;
  eng::World world;
  world.device().SetScreenSize(800, 600);
  auto& gui = world.GetService<eng::GuiService>();
  for (int i = 0; i < state.range(0); ++i) world.CreateObject("Prop")->Attach<Prop>();

  eng::SceneObject* hud = world.CreateObject("HUD");
  hud->Attach<eng::UiRoot>();
  Box(world, hud, "Stick", {100, 500}, {100, 100})->Attach<eng::TouchStick>()->radius = 50;
  for (int i = 0; i < 10; ++i) {
    eng::SceneObject* b = Box(world, hud, "Button" + std::to_string(i), {700, 40 + 55.0f * i}, {80, 50});
    b->Attach<eng::Image>();
    b->Attach<eng::Button>();
  }
  world.CreateObject("Menu")->Attach<Menu>();

  world.input.SetPointer({100, 500});
  world.input.SetPointerButton(0, true);
  world.Frame(1.0f / 60);
  float t = 0;
  for (auto _ : state) {
    t += 1;
    world.input.SetPointer({100 + 40 * std::sin(t * 0.1f), 500 + 40 * std::cos(t * 0.1f)});
    ++world.clock.frames;  // the router routes once a frame
    gui.OnRoutePointer();
    gui.OnGuiPasses();
    gui.OnEndFrame();
  }
}
BENCHMARK(BM_GuiFrameBesideIdleObjects)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
