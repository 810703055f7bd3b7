// Retained widgets: menus, HUD and the on-screen touch controls, made in scene
// files as components on objects under an object with a UiRoot.
//
// Layout follows the screen. Each object under a UiRoot has a box: the
// root's is the whole screen, an object without a UiBox has its
// parent's, and a UiBox places its box in its parent's box:
//
//   anchorLow / anchorHigh  corners of the anchor box as fractions of the
//                           parent's box, (0, 0) bottom-left, (1, 1) top-right
//   extraSize               the box's size minus the anchor box's size
//   offset                  where the pivot sits from the anchor box's pivot point
//   pivot                   the box's own reference point, (0, 0) bottom-left
//
// in canvas units, y up, as the scene files lay them out; a canvas with a
// reference resolution scales its units to the screen.
// Boxes come out in screen pixels from the top-left corner.
//
// Drawing: canvases by sorting order (higher in front), inside a canvas in
// hierarchy order (children in front of their parent, later siblings in front
// of earlier ones). An inactive object (or disabled widget) neither draws nor
// takes the pointer. The pointer goes down on the front-most widget under it
// that takes the pointer (an Image, a Text marked catchesPointer, or any
// interactive widget); the first interactive widget on that object or above
// it then handles the press. A panel image in front therefore blocks the
// buttons behind it. Canvases and the immediate GUI (engine/gui.h) each route
// the pointer on their own: a tap over both reaches both.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/gui.h"
#include "engine/reflect.h"

namespace eng {

class UiRoot : public Component {
 public:
  int drawOrder = 0;
  // 0 x 0: one canvas unit is one pixel. Otherwise units are scaled so that a
  // screen of this size is matched, by width (0) or height (1) or between.
  Vec2 designSize{0, 0};
  float matchHeight = 0;

  // Screen pixels per canvas unit for a screen of this size.
  float ScaleFor(Vec2 screen) const;
  void OnSwitchOn() override;   // joins the GUI service's canvases
  void OnSwitchOff() override;  // and leaves them

 private:
  friend class UiRouter;
  uint64_t order_ = 0;  // when it first joined: among equal sorting orders, later is in front
};

class UiBox : public Component {
 public:
  Vec2 anchorLow{0.5f, 0.5f};
  Vec2 anchorHigh{0.5f, 0.5f};
  Vec2 offset{0, 0};
  Vec2 extraSize{100, 100};
  Vec2 pivot{0.5f, 0.5f};

  // The box in the parent's box; both in canvas units, y up, (x, y) bottom-left.
  Rect Place(const Rect& parent) const;
  // Sets the box by its corners' distances from the anchor box's corners.
  void SetOffsets(Vec2 offset_min, Vec2 offset_max);
};

// The screen rectangle of an object under a canvas (pixels, top-left origin),
// and the canvas it is on; false when the object has no canvas above it.
bool ScreenRectOf(const SceneObject& object, Rect& out, UiRoot** canvas = nullptr);

// Anything on a canvas that draws or takes the pointer.
class Widget : public Component {
 public:
  // Adds this widget's draw ops; `rect` is its box in screen pixels, `scale`
  // the canvas's pixels per unit (for font sizes and line widths).
  virtual void Draw(GuiService& /*gui*/, const Rect& /*rect*/, float /*scale*/) {}
  // Takes the pointer over its box (hit tests stop at it).
  virtual bool TakesPointer() const { return false; }
  // Handles presses (buttons, sliders, touch controls).
  virtual bool HandlesPointer() const { return false; }
  virtual bool Interactable() const { return true; }
  // The pointer went down on it; then every frame while it stays held; then up.
  virtual void OnPointerDown(Vec2 /*pointer*/, const Rect& /*rect*/) {}
  virtual void OnPointerHeld(Vec2 /*pointer*/, Vec2 /*delta*/, const Rect& /*rect*/) {}
  virtual void OnPointerUp(Vec2 /*pointer*/, bool /*over_it*/) {}

  // Joins and leaves the GUI service's list of widgets, which routes the
  // pointer and draws without looking at anything else. A widget class that
  // has its own switch steps calls these first.
  void OnSwitchOn() override;
  void OnSwitchOff() override;
};

class Visual : public Widget {
 public:
  Color color = Color::White();
  bool catchesPointer = true;
  bool TakesPointer() const override { return catchesPointer; }
  // Set by a button, toggle or slider this graphic shows the state of.
  Color stateTint = Color::White();
};

class Image : public Visual {
 public:
  TexturePtr texture;        // none: a plain block of colour
  Rect texRect{0, 0, 1, 1};  // the part of the texture shown (a sprite in a sheet)
  // Shown from the left up to this fraction of the width (health bars, slider fills).
  float filled = 1;
  // A plain block's corner radius as a fraction of its smaller side (0.5: a pill or a circle).
  float rounding = 0;
  // A plain block's shadow: the same shape in this colour, `shadowDepth`
  // canvas units lower, drawn behind it (a button's edge, a card's shadow).
  // It does not take the state's tint: a pressed button darkens, its edge stays.
  Color shadowColor = Color::Clear();
  float shadowDepth = 0;
  void Draw(GuiService& gui, const Rect& rect, float scale) override;
};

class Text : public Visual {
 public:
  Text() {
    color = Color(0.196f, 0.196f, 0.196f, 1);
    catchesPointer = false;
  }
  std::string text;
  int fontSize = 14;
  // Set: the type scale's size (engine/gui.h) instead of fontSize in canvas units.
  TextRole textRole = TextRole::None;
  TextAlign alignment = TextAlign::TopLeft;
  bool wordWrap = true;
  void Draw(GuiService& gui, const Rect& rect, float scale) override;
};

// Buttons, toggles and sliders: interactable, and the tints they give their
// target graphic (the Image on the same object when none is set).
class Pressable : public Widget {
 public:
  bool interactable = true;
  Ref<Image> tintTarget;
  Color normalColor = Color::White();
  Color hoverColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool TakesPointer() const override { return true; }
  bool HandlesPointer() const override { return true; }
  bool Interactable() const override { return interactable; }
  void OnLateFrame() override;  // tints the target graphic
};

class Button : public Pressable {
 public:
  std::vector<Binding> onPress;
  // Clicks it as a press would (only when active and interactable).
  void Press();
  // The same; true when it clicked.
  bool Click();
  void OnPointerUp(Vec2 pointer, bool over_it) override;
};

class Toggle : public Pressable {
 public:
  bool isOn = true;
  Ref<Image> graphic;  // the check mark, shown while on
  std::vector<Binding> onChange;
  void SetIsOn(bool on);  // calls onChange when it changes
  void Press();           // flips it (only when active and interactable)
  void OnFirstFrame() override;
  void OnPointerUp(Vec2 pointer, bool over_it) override;
};

class Slider : public Pressable {
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool integersOnly = false;
  Ref<Image> fill;    // its filled follows the value
  Ref<UiBox> handle;  // its anchors follow the value
  std::vector<Binding> onChange;

  // Clamped to min..max (and rounded with integersOnly); calls onChange when it changes.
  void SetValue(float v);
  float fraction() const;
  // The value for a pointer at `x` over a slider whose box is `rect`.
  float ValueAt(const Rect& rect, float x) const;
  void OnFirstFrame() override;
  void OnLateFrame() override;
  void OnPointerDown(Vec2 pointer, const Rect& rect) override;
  void OnPointerHeld(Vec2 pointer, Vec2 delta, const Rect& rect) override;

 private:
  void SyncVisuals();
};

// ---------------------------------------------------------------------------
// Touch controls (mission scenes). They write eng::Input under the source
// "touch", so the keyboard and the on-screen controls combine.

// Axes from the finger's offset from the stick's centre: (offset / radius),
// held inside the circle; "Vertical" is up-positive. Zero when let go.
class TouchStick : public Widget {
 public:
  float radius = 0;  // pixels; 0: half the smaller side of its box
  // On a screen whose density the device knows (dotsPerInch), the radius in
  // millimetres instead, so the stick is as big under the thumb on every
  // phone; 0: `radius` as above.
  float radiusMillimetres = 0;
  // The radius in pixels for a stick whose box is `rect`.
  float RadiusFor(const Rect& rect) const;
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  Color baseColor{1, 1, 1, 0.25f};
  Color knobColor{1, 1, 1, 0.6f};

  Vec2 value() const { return value_; }
  // The axes for a finger at `pointer` over a stick whose box is `rect`.
  Vec2 ValueAt(const Rect& rect, Vec2 pointer) const;

  bool TakesPointer() const override { return true; }
  bool HandlesPointer() const override { return true; }
  void OnPointerDown(Vec2 pointer, const Rect& rect) override;
  void OnPointerHeld(Vec2 pointer, Vec2 delta, const Rect& rect) override;
  void OnPointerUp(Vec2 pointer, bool over_it) override;
  void OnSwitchOff() override;
  void Draw(GuiService& gui, const Rect& rect, float scale) override;

 private:
  void Feed(Vec2 v);
  Vec2 value_{0, 0};
};

// Holds a named button ("Jump", "Fire1") and/or a key ("p" for pause) while
// the finger is on it, and calls onPress when it goes down.
class TouchButton : public Widget {
 public:
  std::string button;
  std::string key;
  std::vector<Binding> onPress;
  bool interactable = true;

  bool held() const { return held_; }
  bool TakesPointer() const override { return true; }
  bool HandlesPointer() const override { return true; }
  bool Interactable() const override { return interactable; }
  void OnPointerDown(Vec2 pointer, const Rect& rect) override;
  void OnPointerUp(Vec2 pointer, bool over_it) override;
  void OnSwitchOff() override;

 private:
  void Release();
  bool held_ = false;
};

// Camera look: while a finger is down in it, holds "Fire2" and adds the
// drag's movement to "Mouse X" / "Mouse Y" (pixels x sensitivity, Y up-positive).
class TouchDragArea : public Widget {
 public:
  float sensitivity = 0.1f;
  std::string button = "Fire2";
  std::string axisX = "Mouse X";
  std::string axisY = "Mouse Y";

  bool TakesPointer() const override { return true; }
  bool HandlesPointer() const override { return true; }
  void OnPointerDown(Vec2 pointer, const Rect& rect) override;
  void OnPointerHeld(Vec2 pointer, Vec2 delta, const Rect& rect) override;
  void OnPointerUp(Vec2 pointer, bool over_it) override;
  void OnSwitchOff() override;

 private:
  bool held_ = false;
};

// ---------------------------------------------------------------------------

// Routes eng::Input's pointer to canvas widgets once per frame and draws the
// canvases. Owned by the GuiService.
class UiRouter {
 public:
  explicit UiRouter(World& world) : world_(world) {}

  struct Placed {
    Widget* widget;
    UiRoot* canvas;
    Rect rect;    // screen pixels
    float scale;  // the canvas's pixels per unit
  };
  // Every drawable widget of every active canvas, back to front.
  std::vector<Placed> Collect() const;
  // The widget that handles a press at `p` (null when none, or when what is
  // in front there handles nothing).
  Widget* HandlerAt(Vec2 p) const;

  void Route();  // once per frame; later calls in the same frame do nothing
  void Draw(GuiService& gui);
  void AddCanvas(UiRoot* canvas);
  void RemoveCanvas(UiRoot* canvas);
  // Switched-on widgets (Widget::OnSwitchOn/OnSwitchOff keep the list).
  void AddWidget(Widget* widget);
  void RemoveWidget(Widget* widget);
  size_t widgetCount() const { return widget_set_.size(); }
  Widget* pressed() const { return pressed_.Get(); }
  Widget* hovered() const { return hovered_.Get(); }

 private:
  World& world_;
  // The front-most widget that takes the pointer at `p` on a routed canvas,
  // and the widget that handles a press there (on it or above it); found
  // from the widget list alone, without walking the canvases.
  Widget* HandlerFromList(Vec2 p, Rect* rect_out) const;
  bool IsWidget(const Component* c) const { return widget_set_.count(c) > 0; }

  std::vector<Ref<UiRoot>> canvases_;  // enabled canvases on active objects
  std::vector<Widget*> widgets_;       // switched-on widgets, in the order they switched on
  std::unordered_set<const Component*> widget_set_;
  uint64_t canvas_counter_ = 0;
  uint64_t routed_frame_ = UINT64_MAX;
  Ref<Widget> pressed_;
  Ref<Widget> hovered_;
  Rect pressed_rect_;
  Vec2 last_pointer_{0, 0};
};

// Presses the Button on the object at `object_path` ("UiRoot/Menu/Play") as a
// tap would, for headless scripts. False, with the reason in `why` when given,
// when there is no such object, it or the button is inactive, it has no
// Button, or the button is not interactable.
bool PressButton(World& world, const std::string& object_path, std::string* why = nullptr);

}  // namespace eng
