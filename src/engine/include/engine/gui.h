// The immediate-mode GUI the game's menus, HUD counters and pause screens are
// written in. Components call the Gui:: functions from OnGuiPass(); rectangles are
// in pixels from the top-left corner of the screen.
//
//   void PauseMenu::OnGuiPass() {
//     Gui::skin = &skin;          // a designer field, loaded from content/skins/
//     Gui::order = 1;             // smaller depth: drawn in front, takes the pointer first
//     if (Gui::Button({20, 20, 160, 48}, "Resume")) Resume();
//     volume = Gui::SlideBar({20, 80, 160, 20}, volume, 0, 1);
//   }
//
// OnGuiPass runs several times a frame, once per pass: a layout pass (controls
// note where they are), one pass per pointer event of the frame (down, drag,
// up, in the order they happened) and a repaint pass (controls draw). A
// button reports true in the pass of the pointer going up inside it, after
// it went down inside it. Gui::skin, Gui::order and Gui::color go back to
// the default skin, depth 0 and white at the start of every pass; a component
// sets them at the top of its OnGuiPass.
//
// UiRoot widgets (engine/ui.h) are drawn behind everything drawn here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace eng {

class Texture;  // engine/render.h
using TexturePtr = std::shared_ptr<Texture>;

// Where text sits inside its rectangle.
enum class TextAlign {
  TopLeft,
  TopCenter,
  TopRight,
  MidLeft,
  MidCenter,
  MidRight,
  BottomLeft,
  BottomCenter,
  BottomRight
};

// "TopLeft" ... "BottomRight"; false when the name is not one of them.
bool ParseTextAlign(const std::string& name, TextAlign& out);
const char* TextAlignName(TextAlign a);
// The names, for component registrations.
const std::vector<std::pair<std::string, TextAlign>>& TextAlignNames();

// The game's type scale: what a text is for, each with one size in
// millimetres on the screen, so a title or a line of body text is as big
// under the eye on every phone whatever its density. None: the style's or
// widget's own font size in pixels.
enum class TextRole { None, Title, Heading, Body, Caption };
bool ParseTextRole(const std::string& name, TextRole& out);
const char* TextRoleName(TextRole r);
const std::vector<std::pair<std::string, TextRole>>& TextRoleNames();

struct TypeScale {
  float titleMillimetres = 5.6f;
  float headingMillimetres = 3.9f;
  float bodyMillimetres = 2.9f;
  float captionMillimetres = 2.2f;
  float Millimetres(TextRole r) const;
  static const TypeScale& Default();
};

// Space inside a control's rectangle kept free of text, in pixels.
struct Margins {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const Margins&) const = default;
  Rect Remove(const Rect& r) const { return {r.x + left, r.y + top, r.width - left - right, r.height - top - bottom}; }
};

// How a control looks in one state (normal, hovered, held down).
struct StateLook {
  Color textColor = Color::White();
  TexturePtr background;  // stretched over the control's rectangle
  // Filled behind the control when there is no background texture (clear: nothing).
  Color backgroundColor = Color::Clear();
};

struct Style {
  std::string name;
  int fontSize = 0;                    // 0: the skin's font size
  TextRole textRole = TextRole::None;  // set: the type scale's size instead of fontSize
  // Corner radius of the background as a fraction of the control's smaller
  // side (0 square, 0.5 a pill or a circle).
  float rounding = 0;
  StateLook normal, hover, active;
  TextAlign alignment = TextAlign::TopLeft;
  bool wordWrap = false;
  Margins padding;
  // Slider thumbs: the thumb's width (0: as wide as the slider is high).
  float fixedWidth = 0;
  float fixedHeight = 0;
};

// A set of styles: the named ones used by the controls when none is given,
// and the designer's own in `extraStyles`, picked by index in the game code.
class Skin {
 public:
  std::string name;
  int fontSize = 16;                   // the size of text whose style says 0
  TextRole textRole = TextRole::None;  // set: the type scale's size for text whose style says 0
  Style box, button, label, slider, sliderThumb;
  std::vector<Style> extraStyles;

  // A named or custom style by its name; null when there is none.
  const Style* FindStyle(const std::string& style_name) const;

  // The look used when no skin is set.
  static const Skin& Default();

  // The skin file it came from ("" when written inline); dumps write it back as the name.
  std::string sourceFile;
};

// Reads a skin from its JSON form over `skin` (fields not given keep their
// values). Returns "" or an error naming the place: "extraStyles item 1: normal: textColor: ...".
[[nodiscard]] std::string LoadSkinJson(Skin& skin, const Json& j, LoadContext& ctx);
Json SaveSkinJson(const Skin& skin);
// Reads content/skins/<name>.json (or <name> when it ends in .json) under the content root.
std::string LoadSkinFile(Skin& skin, const std::string& name, LoadContext& ctx);

// A skin field is the name of a skin file ("Menu" -> content/skins/Menu.json)
// or the skin itself written inline as an object.
template <>
struct FieldCodec<Skin> {
  static Json Save(const Skin& v);
  static std::string Load(Skin& v, const Json& j, LoadContext& ctx);
  static void Copy(const Skin& src, Skin& dst, const CopyMap&) { dst = src; }
};

enum class GuiEvent { None, Layout, PointerDown, PointerDrag, PointerUp, Repaint };
const char* GuiEventName(GuiEvent e);

// One thing to draw, in pixels from the top-left corner. The frame's list is
// kept back to front so that tests can see what a frame would show.
struct GuiDrawOp {
  enum class Kind { Fill, Image, Text, Circle };
  Kind kind = Kind::Fill;
  Rect rect;  // Fill, Image, Text (the text's box); Circle: the circle's bounds
  Color color;
  TexturePtr texture;   // Image
  Rect uv{0, 0, 1, 1};  // Image: part of the texture
  std::string text;     // Text
  float fontSize = 0;   // Text
  TextAlign alignment = TextAlign::TopLeft;
  bool wordWrap = false;
  float thickness = 0;  // Circle: 0 filled, otherwise the ring's width
  float rounding = 0;   // Fill: corner radius in pixels
};

// One immediate-mode GUI call of the last frame as the player saw it: what
// was asked for (a label, a button, ...), not the pieces it was drawn with.
struct GuiItemShown {
  enum class Kind { Label, Button, Box, Texture, SlideBar };
  Kind kind = Kind::Label;
  std::string text;       // Label, Box, Button: the text asked for ("" for none)
  Rect rect;              // the call's rectangle, pixels from the top-left corner
  Color color;            // the text's colour as drawn (the state's text colour tinted by Gui::color);
                          // Texture, SlideBar and a button without text: Gui::color
  std::string texture;    // the texture drawn, by content name (or the name it was made with); "" none
  int order = 0;          // Gui::order it was drawn at (smaller: in front)
  float value = 0;        // SlideBar: the value shown
  std::string component;  // the class of the component whose OnGuiPass drew it
  std::string object;     // that component's object, by path
};
const char* GuiItemKindName(GuiItemShown::Kind k);

// One retained widget placed on a canvas in the last frame.
struct WidgetShown {
  std::string object;   // the widget's object, by path
  std::string type;     // its registered class ("Text", "Image", "Button", ...)
  std::string text;     // Text: the text shown
  std::string texture;  // Image: the texture, by content name
  Rect rect;            // pixels from the top-left corner
};

// What the GUI drew in the last frame, in draw order (back to front): the
// retained widgets, canvases by sorting order, and the immediate-mode items,
// from the largest depth to the smallest. Headless runs keep it as a window does.
struct GuiFrameShown {
  std::vector<GuiItemShown> items;
  std::vector<WidgetShown> widgets;
};
// The dump's `frameDrawn` section.
Json FrameShownJson(const GuiFrameShown& shown);

class Gui {
 public:
  static inline const Skin* skin = nullptr;  // null: Skin::Default()
  static inline int order = 0;
  static inline Color color = Color::White();

  // The pass being run (None outside GUI passes).
  static GuiEvent currentEvent();

  static void DrawTexture(const Rect& position, const TexturePtr& texture);
  static void Label(const Rect& position, const std::string& text);
  static void Label(const Rect& position, const std::string& text, const Style& style);
  static void Box(const Rect& position, const std::string& text);
  static void Box(const Rect& position, const std::string& text, const Style& style);
  // True in the pass in which the pointer goes up inside, having gone down inside.
  static bool Button(const Rect& position, const std::string& text);
  static bool Button(const Rect& position, const std::string& text, const Style& style);
  static bool Button(const Rect& position, const TexturePtr& image);
  static bool Button(const Rect& position, const TexturePtr& image, const Style& style);
  // The value set by the pointer going down on the slider or dragging it;
  // `value` itself otherwise. `left` may be larger than `right`.
  static float SlideBar(const Rect& position, float value, float left, float right);
  static float SlideBar(const Rect& position, float value, float left, float right, const Style& slider,
                        const Style& thumb);

  // The value of a horizontal slider for a pointer at `pointer_x` (thumb
  // centre under the pointer, clamped at both ends).
  static float SliderValueAt(const Rect& position, float pointer_x, float left, float right, float thumb_width);
};

class UiRouter;     // canvas widgets' pointer routing (ui.h)
struct GuiBackend;  // gui/gui_internal.h

// Owns the GUI passes, the immediate-mode back end and the frame's drawing, and
// routes the pointer to canvas widgets and touch controls. The app makes it at
// start-up (world.GetService<GuiService>()); an enabled canvas makes it too.
class GuiService : public Service {
 public:
  explicit GuiService(World& world);
  ~GuiService() override;

  // Routes the pointer to canvas widgets and touch controls, so that a touch
  // stick's axes are there for this frame's OnFrame.
  void OnRoutePointer() override;
  // Layout pass, pointer-event passes, repaint pass; then the frame's drawing.
  bool OnGuiPasses() override;
  void OnEndFrame() override { drew_this_frame_ = false; }

  // Draws the frame's GUI into the window (nothing without one). The service
  // hangs this on the RenderService as an overlay as soon as there is one.
  void DrawOverlay();

  int passesThisFrame() const { return passes_this_frame_; }
  uint64_t totalPasses() const { return total_passes_; }
  // The passes of the last frame, in order.
  const std::vector<GuiEvent>& passesOfFrame() const { return frame_passes_; }
  GuiEvent currentEvent() const { return event_; }
  // What the last frame drew, back to front (canvases, then the immediate GUI by depth).
  const std::vector<GuiDrawOp>& drawList() const { return draw_list_; }
  // What the last frame showed, call by call and widget by widget.
  const GuiFrameShown& frameShown() const { return frame_shown_; }
  // The ImGui vertex lists are built only when a renderer is there to draw
  // them (a window); `always` builds them headless too (tests of the back end).
  void BuildVertexListsAlways(bool always) { always_vertex_lists_ = always; }
  // Makes a TrueType/OpenType file the GUI font (between frames). "" or what
  // is wrong with the file; on an error the built-in font is used. At start
  // the service takes content/fonts/ui.ttf when the content has one.
  [[nodiscard]] std::string UseFont(const std::string& ttf_path);
  // Pixel size of `text` in the GUI font at `font_size`.
  Vec2 TextSize(const std::string& text, float font_size, float wrap_width = 0) const;
  // The type scale's size for `role` on this screen, in pixels: millimetres
  // at the device's density, or, where the density is not known (a desktop
  // window, headless), at the density of a phone of the screen's height.
  float TextPixels(TextRole role) const;
  static constexpr float kPhoneHeightMillimetres = 68;
  // The font sizes the GUI's atlas holds now, in pixels (each rasterised at that size).
  std::vector<int> fontSizes() const;

  UiRouter& router() { return *router_; }
  World& world() { return world_; }

  // ---- used by the Gui:: controls ----
  static GuiService* Current() { return current_; }
  int NextControlId() { return ++control_counter_; }
  // Interactive control at `depth`: noted in the layout pass.
  void NoteControl(const Rect& r, int depth);
  // True when a control noted at a smaller depth contains `p`.
  bool Covered(Vec2 p, int depth) const;
  Vec2 eventPointer() const { return event_pointer_; }
  bool eventUsed() const { return event_used_; }
  void UseEvent() { event_used_ = true; }
  int hotControl() const { return hot_control_; }
  void SetHotControl(int id) { hot_control_ = id; }
  void AddImmediateOp(GuiDrawOp op);
  void AddCanvasOp(GuiDrawOp op) { canvas_ops_.push_back(std::move(op)); }
  // Notes one immediate-mode call in the repaint pass (drawer and order are filled in here).
  void NoteItemShown(GuiItemShown item);
  void NoteWidgetShown(WidgetShown widget) { building_.widgets.push_back(std::move(widget)); }
  float DefaultFontSize() const;

 private:
  struct PointerEvent {
    GuiEvent type;
    Vec2 position;
  };
  struct NotedControl {
    Rect rect;
    int depth;
  };
  struct ImmediateOp {
    int depth;
    GuiDrawOp op;
  };
  void RunPass(GuiEvent type, Vec2 pointer);
  void EmitDrawList(bool vertex_lists);
  void HookOverlay();

  friend struct GuiBackend;
  World& world_;
  // The back end's context and font (gui/gui_internal.h).
  std::unique_ptr<GuiBackend> backend_;
  std::unique_ptr<UiRouter> router_;
  bool drew_this_frame_ = false;
  bool overlay_hooked_ = false;
  bool always_vertex_lists_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the overlay checks we still exist

  GuiEvent event_ = GuiEvent::None;
  Vec2 event_pointer_{0, 0};
  bool event_used_ = false;
  int control_counter_ = 0;
  int hot_control_ = 0;
  int screen_w_ = -1, screen_h_ = -1;  // what the font's faces were last sized for
  float screen_dpi_ = -1;
  bool have_last_pointer_ = false;
  Vec2 last_pointer_{0, 0};
  std::vector<NotedControl> noted_;
  int passes_this_frame_ = 0;
  uint64_t total_passes_ = 0;
  std::vector<GuiEvent> frame_passes_;
  std::vector<ImmediateOp> immediate_ops_;
  std::vector<GuiDrawOp> canvas_ops_;
  std::vector<GuiDrawOp> draw_list_;
  GuiFrameShown building_;  // this frame's, items in call order until the passes end
  GuiFrameShown frame_shown_;
  const Component* last_drawer_ = nullptr;  // the names of the last drawer, kept for its next items
  std::string last_drawer_class_, last_drawer_path_;

  static inline GuiService* current_ = nullptr;
};

}  // namespace eng
