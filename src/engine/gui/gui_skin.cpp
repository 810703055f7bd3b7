// Skins: the built-in look, and skins read from JSON (content/skins/<Name>.json
// or written inline in a scene file's field).
//
// A skin in JSON starts from the built-in skin and gives only what differs:
//
//   {"name": "Menu", "fontSize": 20,
//    "button": {"normal": {"background": "ui/button", "textColor": [1, 1, 1]},
//               "hover": {"background": "ui/button_lit"}, "alignment": "MidCenter"},
//    "extraStyles": [{"name": "Title", "fontSize": 40, "alignment": "TopCenter"}]}
//
// Within a style, "hover" and "active" start as the style's "normal" state.
// Every key is checked, so a misspelt one is an error naming where it is
// rather than a silently ignored look.
#include <fstream>
#include <sstream>

#include "engine/file_budget.h"
#include "engine/gui.h"
#include "engine/json_file.h"
#include "gui/gui_internal.h"

namespace eng {

namespace {

// Joins the names with ", " for an error message, so box, button gives "box, button". The
// std::string around k is needed because the conditional yields a plain const char*, and two
// pointers cannot be added.
std::string KeyList(std::initializer_list<const char*> keys) {
  std::string out;
  for (const char* k : keys) out += (out.empty() ? "" : ", ") + std::string(k);
  return out;
}

// "" when every key of `j` is one of `keys`.
std::string CheckKeys(const Json& j, std::initializer_list<const char*> keys) {
  // Callers test is_object() first, so j has keys here. The scan stops at the first unknown key,
  // and one message names one mistake even when there are several.
  for (auto& [k, v] : j.items()) {
    bool known = false;
    for (const char* want : keys) known = known || k == want;
    if (!known) return "unknown key '" + k + "' (expected " + KeyList(keys) + ")";
  }
  return "";
}

// Each level of loading adds its own key in front, so a nested error reads as a path: a bad
// background in a button's hover state comes out as "button: hover: background: ...". An empty err
// stays empty, because "" means success to every loader here.
std::string Prefixed(const std::string& where, const std::string& err) {
  return err.empty() ? err : where + ": " + err;
}

// Overwrites only the fields that j names; the rest keep what s held on entry. LoadStyle relies on
// this to let hover and active inherit from normal.
std::string LoadState(StateLook& s, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) return "expected an object with textColor, background, backgroundColor";
  // Keys are checked before any value is read, so a misspelt key leaves s as it was.
  if (auto e = CheckKeys(j, {"textColor", "background", "backgroundColor"}); !e.empty()) return e;
  if (j.contains("textColor"))
    if (auto e = FieldCodec<Color>::Load(s.textColor, j["textColor"], ctx); !e.empty()) return Prefixed("textColor", e);
  if (j.contains("backgroundColor"))
    if (auto e = FieldCodec<Color>::Load(s.backgroundColor, j["backgroundColor"], ctx); !e.empty())
      return Prefixed("backgroundColor", e);
  if (j.contains("background"))
    if (auto e = gui_detail::LoadTexture(s.background, j["background"], ctx); !e.empty())
      return Prefixed("background", e);
  return "";
}

// Writes the same three keys that LoadState accepts, so a saved state passes its key check. A key
// added to one has to be added to the other.
Json SaveState(const StateLook& s) {
  return {{"textColor", FieldCodec<Color>::Save(s.textColor)},
          {"backgroundColor", FieldCodec<Color>::Save(s.backgroundColor)},
          {"background", gui_detail::SaveTexture(s.background)}};
}

std::string LoadNumber(float& out, const Json& j) {
  if (!j.is_number()) return "expected a number";
  return ReadFloat(j, out);
}

// A skin's sizes in pixels: 0 (the default: as the text needs) and up.
constexpr int kMostFontSize = 1000;
// Reads into a local first, so out changes only when the value is accepted.
std::string LoadSize(float& out, const Json& j) {
  float v = 0;
  if (!j.is_number()) return "expected a number";
  if (auto e = ReadFloat(j, v); !e.empty()) return e;
  // Written as !(v >= 0) rather than v < 0 so that a NaN is refused too: every comparison with NaN
  // is false. Both 0 and 100000 are accepted.
  if (!(v >= 0) || v > 100000) return FloatText(v) + " is out of range (0 for the default, or up to 100000 pixels)";
  out = v;
  return "";
}

// A "textRole" value: one of the type scale's names.
std::string LoadTextRole(TextRole& out, const Json& j) {
  // A value that is not a string takes the same path as an unknown name, and the message lists the
  // names from the table that the parser searches. "None" is one of them and is a valid value.
  if (j.is_string() && ParseTextRole(j.get<std::string>(), out)) return "";
  std::string names;
  for (auto& [n, v] : TextRoleNames()) names += (names.empty() ? "" : ", ") + n;
  return "textRole: expected one of " + names;
}

// Changes s in place, key by key, and returns at the first error, so a failed load can leave s
// half updated. Callers therefore work on a copy that they drop on error. The order of the reads
// is fixed by this code and not by the order of keys in the JSON, which matters for normal, hover
// and active below.
std::string LoadStyle(Style& s, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) return "expected a style object";
  if (auto e = CheckKeys(j, {"name", "fontSize", "textRole", "rounding", "alignment", "wordWrap", "padding",
                             "fixedWidth", "fixedHeight", "normal", "hover", "active"});
      !e.empty())
    return e;
  if (j.contains("textRole"))
    if (auto e = LoadTextRole(s.textRole, j["textRole"]); !e.empty()) return e;
  if (j.contains("rounding")) {
    if (auto e = LoadNumber(s.rounding, j["rounding"]); !e.empty()) return Prefixed("rounding", e);
    // Tests the accepted range and negates it, so a NaN fails as well. 0 gives square corners and
    // 0.5 is the upper limit, half of the smaller side.
    if (!(s.rounding >= 0 && s.rounding <= 0.5f)) return "rounding: expected a fraction of the smaller side, 0 to 0.5";
  }
  if (j.contains("name"))
    if (auto e = FieldCodec<std::string>::Load(s.name, j["name"], ctx); !e.empty()) return Prefixed("name", e);
  if (j.contains("fontSize")) {
    if (auto e = FieldCodec<int>::Load(s.fontSize, j["fontSize"], ctx); !e.empty()) return Prefixed("fontSize", e);
    if (s.fontSize < 0 || s.fontSize > kMostFontSize)
      return "fontSize: " + std::to_string(s.fontSize) + " is out of range (0 for the default, or up to " +
             std::to_string(kMostFontSize) + ")";
  }
  if (j.contains("alignment")) {
    const Json& a = j["alignment"];
    // ParseTextAlign writes s.alignment only on a match, so an unknown name leaves the old
    // alignment.
    if (!a.is_string() || !ParseTextAlign(a.get<std::string>(), s.alignment)) {
      std::string names;
      for (auto& [n, v] : TextAlignNames()) names += (names.empty() ? "" : ", ") + n;
      return "alignment: expected one of " + names;
    }
  }
  if (j.contains("wordWrap"))
    if (auto e = FieldCodec<bool>::Load(s.wordWrap, j["wordWrap"], ctx); !e.empty()) return Prefixed("wordWrap", e);
  if (j.contains("padding")) {
    const Json& p = j["padding"];
    // The length is tested before the elements, so p[0] to p[3] exist by the time they are read.
    if (!p.is_array() || p.size() != 4 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number() ||
        !p[3].is_number())
      return "padding: expected [left, right, top, bottom]";
    s.padding = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>(), p[3].get<float>()};
  }
  if (j.contains("fixedWidth"))
    if (auto e = LoadSize(s.fixedWidth, j["fixedWidth"]); !e.empty()) return Prefixed("fixedWidth", e);
  if (j.contains("fixedHeight"))
    if (auto e = LoadSize(s.fixedHeight, j["fixedHeight"]); !e.empty()) return Prefixed("fixedHeight", e);
  if (j.contains("normal")) {
    // normal has to be read before hover and active, because the next step copies it over both.
    // Reading it later would wipe out what they had set.
    if (auto e = LoadState(s.normal, j["normal"], ctx); !e.empty()) return Prefixed("normal", e);
    // Giving "normal" resets the other two states, even those of a built-in style. A button with
    // only a new normal background loses the built-in lighter hover and darker active colours.
    // Without a "normal" key this copy does not happen, and hover and active start from what the
    // style already held.
    s.hover = s.active = s.normal;
  }
  if (j.contains("hover"))
    if (auto e = LoadState(s.hover, j["hover"], ctx); !e.empty()) return Prefixed("hover", e);
  if (j.contains("active"))
    if (auto e = LoadState(s.active, j["active"], ctx); !e.empty()) return Prefixed("active", e);
  return "";
}

// Writes every key LoadStyle knows, defaults included, with all three states in full. Loading the
// result therefore does not depend on the inheritance from normal. Padding goes out as left,
// right, top, bottom, the order LoadStyle reads.
Json SaveStyle(const Style& s) {
  return {{"name", s.name},
          {"fontSize", s.fontSize},
          {"textRole", TextRoleName(s.textRole)},
          {"rounding", FieldCodec<float>::Save(s.rounding)},
          {"alignment", TextAlignName(s.alignment)},
          {"wordWrap", s.wordWrap},
          {"padding", {s.padding.left, s.padding.right, s.padding.top, s.padding.bottom}},
          {"fixedWidth", FieldCodec<float>::Save(s.fixedWidth)},
          {"fixedHeight", FieldCodec<float>::Save(s.fixedHeight)},
          {"normal", SaveState(s.normal)},
          {"hover", SaveState(s.hover)},
          {"active", SaveState(s.active)}};
}

Style MakeStyle(const char* name, TextAlign align, Color normal_bg, Color hover_bg, Color active_bg, Margins padding) {
  Style s;
  s.name = name;
  s.alignment = align;
  s.padding = padding;
  s.normal.backgroundColor = normal_bg;
  // Copies the whole normal state first, so the three states share text colour and texture and
  // differ only in the background colours set next.
  s.hover = s.active = s.normal;
  s.hover.backgroundColor = hover_bg;
  s.active.backgroundColor = active_bg;
  return s;
}

// The built-in look is the game's: deep blue cards and buttons with rounded
// corners, a lighter blue under the pointer and a darker one held down; the
// slider a pill with an orange thumb.
Skin MakeDefaultSkin() {
  Skin s;
  s.name = "Default";
  s.fontSize = 16;
  Color clear = Color::Clear();
  const Color card{0.13f, 0.16f, 0.27f, 0.92f};
  s.box = MakeStyle("box", TextAlign::TopCenter, card, card, card, {4, 4, 4, 4});
  // Rounding is a fraction of the smaller side, not pixels: 0.08 of a box 200 by 100 is 8 pixels.
  s.box.rounding = 0.08f;
  s.button = MakeStyle("button", TextAlign::MidCenter, {0.2f, 0.42f, 0.72f, 1}, {0.28f, 0.5f, 0.8f, 1},
                       {0.1f, 0.3f, 0.56f, 1}, {6, 6, 3, 3});
  s.button.rounding = 0.28f;
  s.label = MakeStyle("label", TextAlign::TopLeft, clear, clear, clear, {2, 2, 2, 2});
  s.label.wordWrap = true;
  s.slider = MakeStyle("slider", TextAlign::MidLeft, {0.13f, 0.16f, 0.27f, 0.85f}, {0.16f, 0.2f, 0.32f, 0.85f},
                       {0.16f, 0.2f, 0.32f, 0.85f}, {});
  // Half of the smaller side is the largest rounding LoadStyle accepts, and it turns the short
  // ends into half circles.
  s.slider.rounding = 0.5f;
  s.sliderThumb = MakeStyle("sliderThumb", TextAlign::MidCenter, {1, 0.62f, 0.16f, 1}, {1, 0.7f, 0.3f, 1},
                            {0.82f, 0.5f, 0.12f, 1}, {});
  s.sliderThumb.fixedWidth = 12;
  s.sliderThumb.rounding = 0.5f;
  return s;
}

}  // namespace

// The one table behind parsing, saving and the error text, so a new alignment needs a row here to
// be usable in JSON. It is static and never changes, which keeps the pointers TextAlignName
// returns valid.
const std::vector<std::pair<std::string, TextAlign>>& TextAlignNames() {
  static const std::vector<std::pair<std::string, TextAlign>> names = {
      {"TopLeft", TextAlign::TopLeft},        {"TopCenter", TextAlign::TopCenter},
      {"TopRight", TextAlign::TopRight},      {"MidLeft", TextAlign::MidLeft},
      {"MidCenter", TextAlign::MidCenter},    {"MidRight", TextAlign::MidRight},
      {"BottomLeft", TextAlign::BottomLeft},  {"BottomCenter", TextAlign::BottomCenter},
      {"BottomRight", TextAlign::BottomRight}};
  return names;
}

// The match is exact, including case. out is left alone when nothing matches.
bool ParseTextAlign(const std::string& name, TextAlign& out) {
  for (auto& [n, a] : TextAlignNames())
    if (n == name) {
      out = a;
      return true;
    }
  return false;
}

// Binds the table rows by reference, so c_str() points into the static table and not into a
// temporary. A value without a row gives "TopLeft", which still parses.
const char* TextAlignName(TextAlign a) {
  for (auto& [n, v] : TextAlignNames())
    if (v == a) return n.c_str();
  return "TopLeft";
}

// Works for roles as the alignment table does for alignments; "None" has a row so that a style
// without a role can be saved and read back.
const std::vector<std::pair<std::string, TextRole>>& TextRoleNames() {
  static const std::vector<std::pair<std::string, TextRole>> names = {{"None", TextRole::None},
                                                                      {"Title", TextRole::Title},
                                                                      {"Heading", TextRole::Heading},
                                                                      {"Body", TextRole::Body},
                                                                      {"Caption", TextRole::Caption}};
  return names;
}

bool ParseTextRole(const std::string& name, TextRole& out) {
  for (auto& [n, r] : TextRoleNames())
    if (n == name) {
      out = r;
      return true;
    }
  return false;
}

const char* TextRoleName(TextRole r) {
  for (auto& [n, v] : TextRoleNames())
    if (v == r) return n.c_str();
  return "None";
}

// None shares the body size, so every role yields a length. GuiService::TextPixels turns the
// millimetres into pixels with the screen's density.
float TypeScale::Millimetres(TextRole r) const {
  switch (r) {
    case TextRole::Title:
      return titleMillimetres;
    case TextRole::Heading:
      return headingMillimetres;
    case TextRole::Caption:
      return captionMillimetres;
    case TextRole::Body:
    case TextRole::None:
      break;
  }
  return bodyMillimetres;
}

const TypeScale& TypeScale::Default() {
  static const TypeScale scale;
  return scale;
}

// The switch has no default, so a compiler can warn when a new event lacks a name; the "?" after
// it covers values outside the enum.
const char* GuiEventName(GuiEvent e) {
  switch (e) {
    case GuiEvent::None:
      return "None";
    case GuiEvent::Layout:
      return "Layout";
    case GuiEvent::PointerDown:
      return "PointerDown";
    case GuiEvent::PointerDrag:
      return "PointerDrag";
    case GuiEvent::PointerUp:
      return "PointerUp";
    case GuiEvent::Repaint:
      return "Repaint";
  }
  return "?";
}

// Built on first use and shared from then on. It is const, so the loaders copy it and change the
// copy.
const Skin& Skin::Default() {
  static const Skin skin = MakeDefaultSkin();
  return skin;
}

// The built-in styles are searched first, by their name field and not by their JSON key, so an
// extra style with the same name is hidden by them. Among extra styles the first match wins. The
// pointer leads into this skin and is good only while the skin lives and its extraStyles are not
// changed. An unknown name gives nullptr.
const Style* Skin::FindStyle(const std::string& style_name) const {
  for (const Style* s : {&box, &button, &label, &slider, &sliderThumb})
    if (s->name == style_name) return s;
  for (auto& s : extraStyles)
    if (s.name == style_name) return &s;
  return nullptr;
}

// Applies j on top of whatever skin already holds, and stops at the first error with the earlier
// keys applied. Both callers pass a fresh copy of the default skin and discard it on failure.
std::string LoadSkinJson(Skin& skin, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) return "expected a skin object";
  if (auto e = CheckKeys(
          j, {"name", "fontSize", "textRole", "box", "button", "label", "slider", "sliderThumb", "extraStyles"});
      !e.empty())
    return e;
  // textRole and fontSize may both be given and both are kept; GuiService::DefaultFontSize uses
  // the role unless it is None, and only then the pixel size.
  if (j.contains("textRole"))
    if (auto e = LoadTextRole(skin.textRole, j["textRole"]); !e.empty()) return e;
  if (j.contains("name"))
    if (auto e = FieldCodec<std::string>::Load(skin.name, j["name"], ctx); !e.empty()) return Prefixed("name", e);
  if (j.contains("fontSize")) {
    if (auto e = FieldCodec<int>::Load(skin.fontSize, j["fontSize"], ctx); !e.empty()) return Prefixed("fontSize", e);
    // Unlike a style, where 0 stands for the default, a skin must give a real size.
    if (skin.fontSize <= 0) return "fontSize: must be positive";
  }
  // Pairs each JSON key with the style it fills, so the same key also serves as the prefix in
  // errors.
  struct Named {
    const char* key;
    Style* style;
  };
  for (Named n : {Named{"box", &skin.box}, Named{"button", &skin.button}, Named{"label", &skin.label},
                  Named{"slider", &skin.slider}, Named{"sliderThumb", &skin.sliderThumb}})
    if (j.contains(n.key))
      if (auto e = LoadStyle(*n.style, j[n.key], ctx); !e.empty()) return Prefixed(n.key, e);
  if (j.contains("extraStyles")) {
    const Json& list = j["extraStyles"];
    if (!list.is_array()) return "extraStyles: expected a list of styles";
    // Extra styles start from a plain Style, not from a built-in one. The list is filled apart and
    // moved in only when every item has loaded, and it replaces the earlier list instead of adding
    // to it. Items are counted from 0 in errors.
    std::vector<Style> styles(list.size());
    for (size_t i = 0; i < list.size(); ++i)
      if (auto e = LoadStyle(styles[i], list[i], ctx); !e.empty())
        return "extraStyles item " + std::to_string(i) + ": " + e;
    skin.extraStyles = std::move(styles);
  }
  return "";
}

Json SaveSkinJson(const Skin& skin) {
  Json custom = Json::array();
  for (auto& s : skin.extraStyles) custom.push_back(SaveStyle(s));
  return {{"name", skin.name},
          {"fontSize", skin.fontSize},
          {"textRole", TextRoleName(skin.textRole)},
          {"box", SaveStyle(skin.box)},
          {"button", SaveStyle(skin.button)},
          {"label", SaveStyle(skin.label)},
          {"slider", SaveStyle(skin.slider)},
          {"sliderThumb", SaveStyle(skin.sliderThumb)},
          {"extraStyles", custom}};
}

// Loads the named skin into a local copy and assigns it at the very end, so on any error the
// caller's skin is unchanged.
std::string LoadSkinFile(Skin& skin, const std::string& name, LoadContext& ctx) {
  if (name.empty()) return "expected a skin name";
  // "Menu" and "Menu.json" both lead to Menu.json. The length test means a bare ".json" is not
  // taken as a complete file name and gets the extension added.
  std::string file = name.size() > 5 && name.ends_with(".json") ? name : name + ".json";
  std::string path;
  if (auto e = ContentFilePath(ctx.ContentRoot(), "skins", file, path); !e.empty()) return "skin " + e;
  std::string text;
  if (auto e = ReadBudgeted(path, FileKind::Settings, text); !e.empty()) return e;
  Json j;
  if (auto e = ParseJsonText(text, path, j); !e.empty()) return e;
  Skin loaded = Skin::Default();
  // Set before the JSON is applied, so a "name" key in the file overrides it and a file without
  // one is still named.
  loaded.name = name;
  if (auto e = LoadSkinJson(loaded, j, ctx); !e.empty()) return path + ": " + e;
  // Keeps the name as the caller gave it, so saving writes the same reference back.
  loaded.sourceFile = name;
  skin = std::move(loaded);
  return "";
}

Json FieldCodec<Skin>::Save(const Skin& v) {
  // A skin that came from a file is saved as its name alone, and the file stays the place its
  // values are kept. Values changed in memory are not part of what is written.
  if (!v.sourceFile.empty()) return v.sourceFile;
  return SaveSkinJson(v);
}

std::string FieldCodec<Skin>::Load(Skin& v, const Json& j, LoadContext& ctx) {
  // A string names a skin file and an object is an inline skin, matching the two forms Save
  // writes.
  if (j.is_string()) return LoadSkinFile(v, j.get<std::string>(), ctx);
  if (!j.is_object()) return "expected a skin name (content/skins/<name>.json) or a skin object";
  Skin loaded = Skin::Default();
  if (auto e = LoadSkinJson(loaded, j, ctx); !e.empty()) return e;
  // sourceFile is not set on this path, so an inline skin is saved inline again.
  v = std::move(loaded);
  return "";
}

}  // namespace eng
