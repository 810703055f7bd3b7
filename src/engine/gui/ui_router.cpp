// Pointer routing for canvases, and the headless PressButton.
//
// Widgets keep themselves in the router's list while they are switched on
// (Widget::OnSwitchOn/OnSwitchOff). Once per frame (from the GuiService,
// before OnFrame) the router finds, from that list alone, the front-most
// widget under the pointer on a canvas and plays the frame's pointer changes
// in the order they happened: down (the handler under the pointer takes it,
// if it is interactable), held (the widget that took it follows the
// pointer), up (it lets go; a button clicks when the pointer is still over
// it). The widget that took the pointer keeps it until it goes up, even when
// the pointer leaves it; if it is hidden or destroyed meanwhile, it is
// dropped (its own OnSwitchOff lets go of what it fed). Drawing walks the
// canvases once per frame, back to front.
#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "engine/ui.h"
#include "gui/gui_internal.h"

namespace eng {

namespace {

bool HasCanvasAbove(const SceneObject& o) {
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (auto* c = p->Get<UiRoot>(); c && c->enabled()) return true;
  return false;
}

void Walk(SceneObject* o, const Rect& box, UiRoot* canvas, float scale, float screen_h,
          const std::unordered_set<const Component*>& widgets, std::vector<UiRouter::Placed>& out) {
  Rect px{box.x * scale, screen_h - (box.y + box.height) * scale, box.width * scale, box.height * scale};
  for (auto& c : o->components())
    if (widgets.count(c.get()))
      if (auto* w = static_cast<Widget*>(c.get()); w->isLive()) out.push_back({w, canvas, px, scale});
  for (SceneObject* child : o->children()) {
    if (!child->activeInTree() || child->IsDestroyed()) continue;
    auto* rt = child->Get<UiBox>();
    Walk(child, rt ? rt->Place(box) : box, canvas, scale, screen_h, widgets, out);
  }
}

// Where a widget comes in the canvases' back-to-front order: its canvas's
// sorting order and joining order, then its object's place in the canvas's
// hierarchy (an object before its children, children in order), then its
// place among the object's components. A larger key is further in front.
std::vector<int64_t> DrawKey(const Widget& w, const UiRoot& canvas, uint64_t canvas_order) {
  std::vector<int64_t> path;
  for (const SceneObject* o = w.sceneObject(); o != canvas.sceneObject(); o = o->parent()) {
    const auto& siblings = o->parent()->children();
    path.push_back(std::find(siblings.begin(), siblings.end(), o) - siblings.begin());
  }
  std::vector<int64_t> key{canvas.drawOrder, static_cast<int64_t>(canvas_order)};
  key.insert(key.end(), path.rbegin(), path.rend());
  key.push_back(-1);  // the object's own widgets before its children's
  const auto& comps = w.sceneObject()->components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i].get() == &w) key.push_back(static_cast<int64_t>(i));
  return key;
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
    Walk(c->sceneObject(), {0, 0, screen.x / scale, screen.y / scale}, c, scale, screen.y, widget_set_, out);
  }
  return out;
}

void UiRouter::AddWidget(Widget* widget) {
  if (widget_set_.insert(widget).second) widgets_.push_back(widget);
}

void UiRouter::RemoveWidget(Widget* widget) {
  if (widget_set_.erase(widget)) std::erase(widgets_, widget);
}

void Widget::OnSwitchOn() { world().GetService<GuiService>().router().AddWidget(this); }

void Widget::OnSwitchOff() {
  if (auto* gui = world().FindService<GuiService>()) gui->router().RemoveWidget(this);
}

Widget* UiRouter::HandlerFromList(Vec2 p, Rect* rect_out) const {
  // The front-most widget that takes the pointer there, on a canvas that is routed.
  const Widget* front = nullptr;
  const UiRoot* front_canvas = nullptr;
  std::vector<int64_t> front_key;
  for (Widget* w : widgets_) {
    if (!w->isLive() || !w->TakesPointer()) continue;
    Rect r;
    UiRoot* canvas = nullptr;
    if (!ScreenRectOf(*w->sceneObject(), r, &canvas) || !canvas->isLive() || !r.Contains(p)) continue;
    auto routed =
        std::find_if(canvases_.begin(), canvases_.end(), [canvas](const Ref<UiRoot>& c) { return c == canvas; });
    if (routed == canvases_.end()) continue;
    std::vector<int64_t> key = DrawKey(*w, *canvas, canvas->order_);
    if (!front || key > front_key) {
      front = w;
      front_canvas = canvas;
      front_key = std::move(key);
    }
  }
  if (!front) return nullptr;
  // Its handler is on it or above it, up to its canvas.
  const SceneObject* stop = front_canvas->sceneObject();
  for (SceneObject* o = front->sceneObject(); o; o = o->parent()) {
    for (auto& c : o->components())
      if (IsWidget(c.get()))
        if (auto* w = static_cast<Widget*>(c.get()); w->isLive() && w->HandlesPointer()) {
          if (rect_out) ScreenRectOf(*o, *rect_out);
          return w;
        }
    if (o == stop) break;
  }
  return nullptr;
}

Widget* UiRouter::HandlerAt(Vec2 p) const { return HandlerFromList(p, nullptr); }

void UiRouter::Route() {
  if (routed_frame_ == world_.clock.frames) return;
  routed_frame_ = world_.clock.frames;

  const Input& in = world_.input;
  Vec2 p = in.pointerPosition();
  bool down = in.PointerWentDown(0), up = in.PointerWentUp(0), held = in.PointerHeld(0);
  Rect under_rect;
  Widget* under = HandlerFromList(p, &under_rect);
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
  for (auto& pl : Collect()) {
    pl.widget->Draw(gui, pl.rect, pl.scale);
    WidgetShown shown;
    shown.object = pl.widget->sceneObject()->Path();
    shown.type = pl.widget->ClassName();
    shown.rect = pl.rect;
    if (auto* text = dynamic_cast<const Text*>(pl.widget)) shown.text = text->text;
    if (auto* image = dynamic_cast<const Image*>(pl.widget)) shown.texture = gui_detail::TextureName(image->texture);
    gui.NoteWidgetShown(std::move(shown));
  }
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
