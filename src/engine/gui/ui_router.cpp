// Pointer routing for canvases, and the headless PressButton.
//
// Once per frame (from the GuiService, before OnFrame) the router walks the
// active canvases back to front, finds what is under the pointer and plays
// the frame's pointer changes in the order they happened: down (the handler
// under the pointer takes it, if it is interactable), held (the widget that
// took it follows the pointer), up (it lets go; a button clicks when the
// pointer is still over it). The widget that took the pointer keeps it until
// it goes up, even when the pointer leaves it; if it is hidden or destroyed
// meanwhile, it is dropped (its own OnSwitchOff lets go of what it fed).
#include "engine/ui.h"

#include <algorithm>

namespace eng {

namespace {

bool HasCanvasAbove(const SceneObject& o) {
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (auto* c = p->Get<UiRoot>(); c && c->enabled()) return true;
  return false;
}

void Walk(SceneObject* o, const Rect& box, UiRoot* canvas, float scale, float screen_h,
          std::vector<UiRouter::Placed>& out) {
  Rect px{box.x * scale, screen_h - (box.y + box.height) * scale, box.width * scale, box.height * scale};
  for (auto& c : o->components())
    if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->isLive()) out.push_back({w, canvas, px, scale});
  for (SceneObject* child : o->children()) {
    if (!child->activeInTree() || child->IsDestroyed()) continue;
    auto* rt = child->Get<UiBox>();
    Walk(child, rt ? rt->Place(box) : box, canvas, scale, screen_h, out);
  }
}

}  // namespace

void UiRouter::AddCanvas(UiRoot* canvas) {
  for (auto& c : canvases_)
    if (c == canvas) return;
  if (canvas->order_ == 0) canvas->order_ = ++canvas_counter_;
  canvases_.push_back(canvas);
}

void UiRouter::RemoveCanvas(UiRoot* canvas) {
  std::erase_if(canvases_, [canvas](const Ref<UiRoot>& c) { return !c || c == canvas; });
}

std::vector<UiRouter::Placed> UiRouter::Collect() const {
  std::vector<UiRoot*> canvases;
  for (auto& ref : canvases_)
    if (UiRoot* c = ref.Get(); c && c->isLive() && !HasCanvasAbove(*c->sceneObject())) canvases.push_back(c);
  std::sort(canvases.begin(), canvases.end(), [](const UiRoot* a, const UiRoot* b) {
    return a->drawOrder != b->drawOrder ? a->drawOrder < b->drawOrder : a->order_ < b->order_;
  });
  Vec2 screen{static_cast<float>(world_.device().screenWidth()), static_cast<float>(world_.device().screenHeight())};
  std::vector<Placed> out;
  for (UiRoot* c : canvases) {
    float scale = c->ScaleFor(screen);
    Walk(c->sceneObject(), {0, 0, screen.x / scale, screen.y / scale}, c, scale, screen.y, out);
  }
  return out;
}

namespace {

Widget* HandlerAt(const std::vector<UiRouter::Placed>& placed, Vec2 p, Rect* rect_out) {
  for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
    if (!it->widget->TakesPointer() || !it->rect.Contains(p)) continue;
    // The front-most thing under the pointer; its handler is on it or above it.
    SceneObject* stop = it->canvas->sceneObject();
    for (SceneObject* o = it->widget->sceneObject(); o; o = o->parent()) {
      for (auto& c : o->components())
        if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->isLive() && w->HandlesPointer()) {
          if (rect_out) ScreenRectOf(*o, *rect_out);
          return w;
        }
      if (o == stop) break;
    }
    return nullptr;
  }
  return nullptr;
}

}  // namespace

Widget* UiRouter::HandlerAt(Vec2 p) const { return eng::HandlerAt(Collect(), p, nullptr); }

void UiRouter::Route() {
  if (routed_frame_ == world_.clock.frames) return;
  routed_frame_ = world_.clock.frames;

  const Input& in = world_.input;
  Vec2 p = in.pointerPosition();
  bool down = in.PointerWentDown(0), up = in.PointerWentUp(0), held = in.PointerHeld(0);
  std::vector<Placed> placed = Collect();
  Rect under_rect;
  Widget* under = eng::HandlerAt(placed, p, &under_rect);
  hovered_ = under;

  if (Widget* w = pressed_.Get(); w && !w->isLive()) pressed_.Reset();

  // A release just before may have run bindings that hid or destroyed the
  // widget under the pointer: it takes no press then.
  Ref<Widget> under_ref = under;
  auto press = [&] {
    Widget* u = under_ref.Get();
    if (!u || !u->isLive() || !u->Interactable()) return;
    pressed_ = u;
    pressed_rect_ = under_rect;
    u->OnPointerDown(p, under_rect);
  };
  auto release = [&] {
    Widget* w = pressed_.Get();
    if (!w) return;
    pressed_.Reset();
    w->OnPointerUp(p, under == w);
  };

  bool just_pressed = false;
  if (down && up) {
    if (held) {  // let go, then touched again
      release();
      press();
      just_pressed = true;
    } else {  // a tap within the frame
      press();
      release();
    }
  } else if (down) {
    release();  // an up we never saw
    press();
    just_pressed = true;
  } else if (up) {
    release();
  }

  if (held && !just_pressed) {
    if (Widget* w = pressed_.Get()) {
      ScreenRectOf(*w->sceneObject(), pressed_rect_);  // the layout may follow a resize
      w->OnPointerHeld(p, p - last_pointer_, pressed_rect_);
    }
  }
  if (!held) release();  // an up we never saw (input reset)
  last_pointer_ = p;
}

void UiRouter::Draw(GuiService& gui) {
  for (auto& pl : Collect()) pl.widget->Draw(gui, pl.rect, pl.scale);
}

bool PressButton(World& world, const std::string& object_path, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  SceneObject* o = world.FindByPath(object_path);
  if (!o) {
    for (SceneObject* any : world.AllObjects())
      if (!any->isTemplate() && !any->IsDestroyed() && any->Path() == object_path)
        return fail(object_path + " is inactive");
    return fail("no object " + object_path);
  }
  auto* button = o->Get<Button>();
  if (!button) return fail(object_path + " has no Button");
  if (!button->isLive()) return fail("the Button on " + object_path + " is disabled");
  if (!button->interactable) return fail("the Button on " + object_path + " is not interactable");
  button->Click();
  if (why) why->clear();
  return true;
}

}  // namespace eng
