// GUI cost of one frame of a mission: the touch HUD (stick, buttons, look
// area, counters and icons on a canvas) with a finger moving on the stick,
// plus an immediate-mode pause menu of 12 buttons and a slider, in a city of
// 2,000 plain scene objects. Everything but the GUI is idle, so the frame
// time is the GUI's: layout, routing, the passes and the ImGui draw lists.
// Goal (release build, desktop): at most 100 us a frame, leaving room for phones.
// Run with the vertex lists (/1, what a window builds for its renderer) and
// without (/0, a headless run: the same layout, routing and record, nothing
// built that nobody draws); the ratio of the two is the headless saving.
// The goal, on the same machine in one run: /0 clearly below /1.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/gui.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace {

struct PauseMenu : eng::Component {
  float volume = 0.5f;
  void OnGuiPass() override {
    eng::Gui::order = 1;
    eng::Gui::Box({200, 50, 400, 500}, "Paused");
    for (int i = 0; i < 12; ++i) eng::Gui::Button({220, 90 + 36.0f * i, 360, 30}, "Option " + std::to_string(i));
    volume = eng::Gui::SlideBar({220, 530, 360, 16}, volume, 0, 1);
  }
};

eng::SceneObject* Box(eng::World& world, eng::SceneObject* parent, const std::string& name, eng::Vec2 centre,
                      eng::Vec2 size) {
  eng::SceneObject* o = world.CreateObject(name, parent);
  auto* rt = o->Attach<eng::UiBox>();
  rt->anchorLow = rt->anchorHigh = {0, 0};
  rt->offset = {centre.x, 600 - centre.y};
  rt->extraSize = size;
  return o;
}

void BM_MissionHudFrame(benchmark::State& state) {
  eng::World world;
  world.device().SetScreenSize(800, 600);
  world.GetService<eng::GuiService>().BuildVertexListsAlways(state.range(0) != 0);
  for (int i = 0; i < 2000; ++i) world.CreateObject("Prop" + std::to_string(i));

  eng::SceneObject* hud = world.CreateObject("HUD");
  hud->Attach<eng::UiRoot>();
  eng::SceneObject* look = world.CreateObject("Look", hud);
  auto* lrt = look->Attach<eng::UiBox>();
  lrt->anchorLow = {0.5f, 0};
  lrt->anchorHigh = {1, 1};
  lrt->extraSize = {0, 0};
  look->Attach<eng::TouchDragArea>();
  Box(world, hud, "Stick", {100, 500}, {100, 100})->Attach<eng::TouchStick>()->radius = 50;
  for (int i = 0; i < 3; ++i) {
    eng::SceneObject* b = Box(world, hud, "Button" + std::to_string(i), {700, 500 - 90.0f * i}, {80, 80});
    b->Attach<eng::Image>();
    b->Attach<eng::TouchButton>()->button = "Jump";
  }
  for (int i = 0; i < 10; ++i) {
    Box(world, hud, "Icon" + std::to_string(i), {30 + 40.0f * i, 30}, {32, 32})->Attach<eng::Image>();
    Box(world, hud, "Count" + std::to_string(i), {30 + 40.0f * i, 70}, {40, 20})->Attach<eng::Text>()->text =
        "x" + std::to_string(i);
  }
  world.CreateObject("Menu")->Attach<PauseMenu>();

  world.input.SetPointer({100, 500});
  world.input.SetPointerButton(0, true);
  world.Frame(1.0f / 60);
  float t = 0;
  for (auto _ : state) {
    t += 1;
    world.input.SetPointer({100 + 40 * std::sin(t * 0.1f), 500 + 40 * std::cos(t * 0.1f)});
    world.Frame(1.0f / 60);
  }
}
BENCHMARK(BM_MissionHudFrame)->ArgName("vertexLists")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
