// UiRoot layout: boxes of objects under a canvas, worked out each time they
// are asked for from the current screen size, so layouts follow a resize or a
// rotation at once. Boxes are in canvas units with y up from the bottom (as
// the scene files lay them out) and turned into screen pixels from the
// top-left corner at the end.
//
// Only the outermost canvas of a hierarchy counts as a canvas; one nested in
// it is laid out like any other object. A canvas lays its children out in
// the screen between the device's covered strips (an ad banner's), except a
// box placed from the screen's own edges (UiBox::screenEdges: backdrops).
#include <algorithm>
#include <cmath>

#include "engine/device.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace eng {

float UiRoot::ScaleFor(Vec2 screen) const {
  if (designSize.x <= 0 || designSize.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  float w = std::log2(screen.x / designSize.x);
  float h = std::log2(screen.y / designSize.y);
  return std::exp2(Lerp(w, h, Clamp01(matchHeight)));
}

Rect UiRoot::ClearBox(const Device& device, float scale) {
  const Rect clear = device.ClearArea();
  const float h = static_cast<float>(device.screenHeight());
  return {clear.x / scale, (h - clear.y - clear.height) / scale, clear.width / scale, clear.height / scale};
}

Rect UiRoot::ScreenBox(const Device& device, float scale) {
  return {0, 0, static_cast<float>(device.screenWidth()) / scale, static_cast<float>(device.screenHeight()) / scale};
}

void UiRoot::OnSwitchOn() { world().GetService<GuiService>().router().AddCanvas(this); }

void UiRoot::OnSwitchOff() {
  if (auto* gui = world().FindService<GuiService>()) gui->router().RemoveCanvas(this);
}

Rect UiBox::Place(const Rect& parent) const {
  Vec2 origin{parent.x, parent.y}, size{parent.width, parent.height};
  Vec2 amin = origin + anchorLow * size;
  Vec2 amax = origin + anchorHigh * size;
  Vec2 box = (amax - amin) + extraSize;
  Vec2 pivot_at = amin + (amax - amin) * pivot + offset;
  Vec2 corner = pivot_at - box * pivot;
  return {corner.x, corner.y, box.x, box.y};
}

void UiBox::SetOffsets(Vec2 offset_min, Vec2 offset_max) {
  extraSize = offset_max - offset_min;
  offset = offset_min + extraSize * pivot;
}

namespace {

// The outermost enabled canvas above (or on) `o`.
UiRoot* RootCanvasOf(const SceneObject& o) {
  UiRoot* found = nullptr;
  for (const SceneObject* p = &o; p; p = p->parent())
    if (auto* c = p->Get<UiRoot>(); c && c->enabled()) found = c;
  return found;
}

}  // namespace

bool ScreenRectOf(const SceneObject& object, Rect& out, UiRoot** canvas_out) {
  UiRoot* canvas = RootCanvasOf(object);
  if (canvas_out) *canvas_out = canvas;
  if (!canvas) return false;
  World& world = object.world();
  Vec2 screen{static_cast<float>(world.device().screenWidth()), static_cast<float>(world.device().screenHeight())};
  float scale = canvas->ScaleFor(screen);
  std::vector<const SceneObject*> chain;
  for (const SceneObject* p = &object; p != canvas->sceneObject(); p = p->parent()) chain.push_back(p);
  const Rect whole = UiRoot::ScreenBox(world.device(), scale);
  Rect box = UiRoot::ClearBox(world.device(), scale);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (auto* rt = (*it)->Get<UiBox>()) box = rt->Place(rt->screenEdges ? whole : box);
  out = {box.x * scale, screen.y - (box.y + box.height) * scale, box.width * scale, box.height * scale};
  return true;
}

}  // namespace eng
