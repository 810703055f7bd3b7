// The GUI service: runs the frame's GUI passes and builds its drawing.
//
// Assumes the World calls OnRoutePointer once per frame before OnFrame (canvas
// and touch routing happen there so the game reads this frame's stick), then
// OnGuiPasses after OnLateFrame. The pointer is eng::Input's
// one pointer (mouse or finger, button 0).
//
// Every frame: the layout pass (interactive controls note their rectangle and
// depth), one pass per pointer event (down / drag / up, in the order they
// happened this frame), the repaint pass (controls add draw ops). UiRoot
// widgets add theirs after the passes. Then the font atlas gets a face at
// every text size the frame draws that it lacks (gui_fonts.cpp), and only
// then does the ImGui frame begin: the ops go into the ImGui background draw
// list back to front, canvases by sorting order, then the immediate GUI from
// the largest depth to the smallest, each text with the face rasterised at
// its own size. The render module draws them from a RenderService overlay
// (after the scene) with ImGui's OpenGL 3 renderer, and draws nothing
// without a window. Headless runs (no renderer) lay out,
// route and record exactly as a window does, and keep the frame's list of
// draw ops, but build no ImGui frame or vertex lists: nothing would draw
// them. The ImGui context is our own, one per world, with its font atlas
// built at once so that text can be measured without a window.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/file_budget.h"
#include "engine/gui.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "gui/gui_internal.h"
#include "render/imgui_gl.h"

namespace eng {

namespace {

// The UI font, when the content has one; ImGui's own otherwise.
constexpr const char* kUiFont = "fonts/ui.ttf";

// Checks the parts of a font file that ImGui's font reader trusts: a known
// format tag, a table directory inside the file, every table inside the file,
// and the tables it reads first. A file that fails would make it read past
// the end of the data.
bool LooksLikeFont(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u8 = [&](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(data[at])); };
  auto be16 = [&](size_t at) { return (u8(at) << 8) | u8(at + 1); };
  auto be32 = [&](size_t at) { return (be16(at) << 16) | be16(at + 2); };
  size_t base = 0;
  if (data.size() >= 16 && data.compare(0, 4, "ttcf") == 0) base = be32(12);  // a collection: its first font
  if (base > data.size() || data.size() - base < 12) return false;
  std::string tag = data.substr(base, 4);
  if (tag != std::string("\0\1\0\0", 4) && tag != "true" && tag != "OTTO") return false;
  size_t tables = be16(base + 4);
  if (data.size() - base - 12 < tables * 16) return false;
  int needed = 0;
  for (size_t i = 0; i < tables; ++i) {
    size_t rec = base + 12 + i * 16;
    uint64_t offset = be32(rec + 8), length = be32(rec + 12);
    if (offset + length > data.size()) return false;
    std::string name = data.substr(rec, 4);
    needed += name == "cmap" || name == "head" || name == "hhea" || name == "hmtx";
  }
  return needed == 4;
}

ImU32 ToImColor(const Color& c) {
  auto byte = [](float v) { return static_cast<ImU32>(std::lround(Clamp01(v) * 255.0f)); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

}  // namespace

GuiService::GuiService(World& world)
    : world_(world), backend_(std::make_unique<GuiBackend>()), router_(std::make_unique<UiRouter>(world)) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  backend_->context = ImGui::CreateContext();
  ImGui::SetCurrentContext(backend_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  backend_->fonts = std::make_unique<GuiFonts>(io.Fonts);
  ImGui::SetCurrentContext(previous ? previous : backend_->context);
  std::string font_path = world_.contentRoot() + "/" + kUiFont;
  std::error_code ec;
  std::string err = UseFont(std::filesystem::is_regular_file(font_path, ec) ? font_path : "");
  if (!err.empty()) world_.log.Line("GUI: " + err + "; using the built-in font");
}

std::string GuiService::UseFont(const std::string& ttf_path) {
  if (event_ != GuiEvent::None) return "UseFont: the font cannot change during a GUI pass";
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(backend_->context);
  std::string err;
  std::string path = ttf_path;
  if (!path.empty()) {
    if (auto e = CheckFileToRead(path, FileKind::Font); !e.empty()) {
      err = e;
      path.clear();
    } else if (!LooksLikeFont(path)) {
      err = path + ": not a TrueType or OpenType font, damaged, or unreadable";
      path.clear();
    }
  }
  if (std::string e = backend_->fonts->Load(path); !e.empty() && err.empty()) err = e;
  ImGuiFontsChanged();  // on the GPU at the next windowed draw
  ImGui::SetCurrentContext(previous ? previous : backend_->context);
  return err;
}

GuiService::~GuiService() {
  if (current_ == this) current_ = nullptr;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(backend_->context);
  ImGuiReleaseRenderer();
  backend_->fonts.reset();
  ImGui::DestroyContext(backend_->context);
  if (previous != backend_->context) ImGui::SetCurrentContext(previous);
}

float GuiService::DefaultFontSize() const {
  const Skin& s = Gui::skin ? *Gui::skin : Skin::Default();
  if (s.textRole != TextRole::None) return TextPixels(s.textRole);
  return s.fontSize > 0 ? static_cast<float>(s.fontSize) : 16.0f;
}

float GuiService::TextPixels(TextRole role) const {
  const Device& device = world_.device();
  float dpi = device.dotsPerInch();
  if (dpi <= 0)
    dpi =
        static_cast<float>(std::max(1, device.screenHeight())) / kPhoneHeightMillimetres * Device::kMillimetresPerInch;
  return TypeScale::Default().Millimetres(role) * dpi / Device::kMillimetresPerInch;
}

std::vector<int> GuiService::fontSizes() const { return backend_->fonts->sizes(); }

Vec2 GuiService::TextSize(const std::string& text, float font_size, float wrap_width) const {
  ImFont* face = backend_->fonts->FaceFor(font_size);
  if (!face) return {0, 0};
  ImVec2 s = face->CalcTextSizeA(font_size, FLT_MAX, wrap_width, text.data(), text.data() + text.size());
  return {s.x, s.y};
}

void GuiService::OnRoutePointer() { router_->Route(); }

void GuiService::NoteControl(const Rect& r, int depth) {
  if (event_ == GuiEvent::Layout) noted_.push_back({r, depth});
}

bool GuiService::Covered(Vec2 p, int depth) const {
  for (auto& n : noted_)
    if (n.depth < depth && n.rect.Contains(p)) return true;
  return false;
}

void GuiService::AddImmediateOp(GuiDrawOp op) {
  if (event_ == GuiEvent::Repaint) immediate_ops_.push_back({Gui::order, std::move(op)});
}

void GuiService::NoteItemShown(GuiItemShown item) {
  if (event_ != GuiEvent::Repaint) return;
  const Component* drawer = world_.guiPassComponent();
  if (drawer != last_drawer_) {
    last_drawer_ = drawer;
    last_drawer_class_ = drawer ? drawer->ClassName() : "";
    last_drawer_path_ = drawer && drawer->sceneObject() ? drawer->sceneObject()->Path() : "";
  }
  item.order = Gui::order;
  item.component = last_drawer_class_;
  item.object = last_drawer_path_;
  building_.items.push_back(std::move(item));
}

void GuiService::RunPass(GuiEvent type, Vec2 pointer) {
  event_ = type;
  event_pointer_ = pointer;
  event_used_ = false;
  control_counter_ = 0;
  Gui::skin = nullptr;
  Gui::order = 0;
  Gui::color = Color::White();
  if (type == GuiEvent::Layout) noted_.clear();
  ++passes_this_frame_;
  ++total_passes_;
  frame_passes_.push_back(type);
  world_.DispatchGuiPass();
  // Whatever held the pointer lets go when it goes up, even a control that
  // was not drawn in this pass.
  if (type == GuiEvent::PointerUp) hot_control_ = 0;
}

bool GuiService::OnGuiPasses() {
  router_->Route();  // in case the frame had no OnRoutePointer step for us

  GuiService* outer = current_;
  current_ = this;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(backend_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(std::max(0, world_.device().screenWidth())),
                          static_cast<float>(std::max(0, world_.device().screenHeight())));
  io.DeltaTime = std::max(world_.clock.realFrameTime, 1e-4f);
  const Input& in = world_.input;
  Vec2 p = in.pointerPosition();
  io.MousePos = ImVec2(p.x, p.y);
  io.MouseDown[0] = in.PointerHeld(0);
  backend_->fonts->BeginFrame();
  if (int w = world_.device().screenWidth(), h = world_.device().screenHeight();
      w != screen_w_ || h != screen_h_ || world_.device().dotsPerInch() != screen_dpi_) {
    screen_w_ = w;
    screen_h_ = h;
    screen_dpi_ = world_.device().dotsPerInch();
    backend_->fonts->ScreenChanged();
  }
  const bool vertex_lists = always_vertex_lists_ || world_.FindService<RenderService>() != nullptr;

  // This frame's pointer events, in the order they must have happened.
  std::vector<PointerEvent> events;
  bool down = in.PointerWentDown(0), up = in.PointerWentUp(0), held = in.PointerHeld(0);
  bool moved = have_last_pointer_ && p != last_pointer_;
  if (down && up) {
    if (held) {  // let go, then touched again
      events.push_back({GuiEvent::PointerUp, p});
      events.push_back({GuiEvent::PointerDown, p});
    } else {  // a tap within the frame
      events.push_back({GuiEvent::PointerDown, p});
      events.push_back({GuiEvent::PointerUp, p});
    }
  } else if (down) {
    events.push_back({GuiEvent::PointerDown, p});
  } else if (up) {
    events.push_back({GuiEvent::PointerUp, p});
  } else if (held && moved) {
    events.push_back({GuiEvent::PointerDrag, p});
  }
  last_pointer_ = p;
  have_last_pointer_ = true;

  passes_this_frame_ = 0;
  frame_passes_.clear();
  immediate_ops_.clear();
  canvas_ops_.clear();
  building_ = {};
  last_drawer_ = nullptr;
  RunPass(GuiEvent::Layout, p);
  for (auto& e : events) RunPass(e.type, e.position);
  RunPass(GuiEvent::Repaint, p);
  event_ = GuiEvent::None;
  Gui::skin = nullptr;
  Gui::order = 0;
  Gui::color = Color::White();

  router_->Draw(*this);
  // Back to front as the ops are drawn: the largest depth first, call order within a depth.
  std::stable_sort(building_.items.begin(), building_.items.end(),
                   [](const GuiItemShown& a, const GuiItemShown& b) { return a.order > b.order; });
  frame_shown_ = std::move(building_);
  building_ = {};
  if (vertex_lists) {
    // Every text size of this frame rasterised before the ImGui frame locks the atlas.
    for (const GuiDrawOp& op : canvas_ops_)
      if (op.kind == GuiDrawOp::Kind::Text) backend_->fonts->FaceFor(op.fontSize);
    for (const ImmediateOp& op : immediate_ops_)
      if (op.op.kind == GuiDrawOp::Kind::Text) backend_->fonts->FaceFor(op.op.fontSize);
    if (backend_->fonts->Rebuild()) ImGuiFontsChanged();
    ImGui::NewFrame();
  }
  EmitDrawList(vertex_lists);
  if (vertex_lists) {
    ImGui::Render();
    drew_this_frame_ = true;
    HookOverlay();
  }

  ImGui::SetCurrentContext(previous ? previous : backend_->context);
  current_ = outer;
  return true;
}

void GuiService::EmitDrawList(bool vertex_lists) {
  draw_list_ = canvas_ops_;
  std::stable_sort(immediate_ops_.begin(), immediate_ops_.end(),
                   [](const ImmediateOp& a, const ImmediateOp& b) { return a.depth > b.depth; });
  for (auto& op : immediate_ops_) draw_list_.push_back(op.op);
  if (!vertex_lists) return;

  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  for (const GuiDrawOp& op : draw_list_) {
    // A NaN from game code (a slider fed NaN) would upset ImGui's geometry: skip it.
    if (!std::isfinite(op.rect.x) || !std::isfinite(op.rect.y) || !std::isfinite(op.rect.width) ||
        !std::isfinite(op.rect.height) || !std::isfinite(op.fontSize))
      continue;
    ImVec2 a(op.rect.x, op.rect.y), b(op.rect.x + op.rect.width, op.rect.y + op.rect.height);
    ImU32 col = ToImColor(op.color);
    switch (op.kind) {
      case GuiDrawOp::Kind::Fill:
        dl->AddRectFilled(a, b, col, std::max(0.0f, op.rounding));
        break;
      case GuiDrawOp::Kind::Image:
        // Our uvs count from the texture's bottom-left, as its rows do: the
        // top-left corner shows the texture's top row.
        if (op.texture)
          dl->AddImage(gui_detail::ImGuiTextureOf(*op.texture), a, b, ImVec2(op.uv.x, op.uv.y + op.uv.height),
                       ImVec2(op.uv.x + op.uv.width, op.uv.y), col);
        else
          dl->AddRectFilled(a, b, col, std::max(0.0f, op.rounding));
        break;
      case GuiDrawOp::Kind::Text: {
        float wrap = op.wordWrap ? std::max(op.rect.width, 1.0f) : 0.0f;
        Vec2 size = TextSize(op.text, op.fontSize, wrap);
        Vec2 at = gui_detail::AlignedTextOrigin(op.rect, size, op.alignment);
        ImVec4 clip(a.x, a.y, b.x, b.y);
        ImFont* font = backend_->fonts->FaceFor(op.fontSize);
        if (!font) break;
        dl->AddText(font, op.fontSize, ImVec2(at.x, at.y), col, op.text.data(), op.text.data() + op.text.size(), wrap,
                    &clip);
        break;
      }
      case GuiDrawOp::Kind::Circle: {
        ImVec2 c(op.rect.x + op.rect.width * 0.5f, op.rect.y + op.rect.height * 0.5f);
        float r = std::min(op.rect.width, op.rect.height) * 0.5f;
        if (op.thickness > 0)
          dl->AddCircle(c, r, col, 0, op.thickness);
        else
          dl->AddCircleFilled(c, r, col);
        break;
      }
    }
  }
}

void GuiService::HookOverlay() {
  if (overlay_hooked_) return;
  auto* render = world_.FindService<RenderService>();
  if (!render) return;
  std::weak_ptr<int> alive = alive_;
  render->AddOverlay([this, alive] {
    if (alive.lock()) DrawOverlay();
  });
  overlay_hooked_ = true;
}

void GuiService::DrawOverlay() {
  if (!drew_this_frame_) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(backend_->context);
  RenderImGuiDrawData(ImGui::GetDrawData());
  ImGui::SetCurrentContext(previous ? previous : backend_->context);
}

}  // namespace eng
