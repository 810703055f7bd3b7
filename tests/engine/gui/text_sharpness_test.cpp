// Text is drawn with glyphs rasterised at the size it is drawn at, on every
// phone screen the game is laid out for. The check reads what ImGui was asked
// to draw: each glyph's quad against the size of its picture in the atlas.
// A face drawn larger or smaller than it was rasterised shows as a quad
// whose size differs from its picture's.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/gui_internal.h"
#include "gui_fixture.h"

namespace {

using eng::Gui;
using eng::Rect;
using eng::TextRole;

// Labels of every kind the screens draw: the type scale's four sizes through
// a style, a retained-style pixel size, and a size no screen uses.
class Labels : public eng::Component {
 public:
  void OnGuiPass() override {
    float y = 10;
    for (TextRole role : {TextRole::Title, TextRole::Heading, TextRole::Body, TextRole::Caption}) {
      eng::Style style = eng::Skin::Default().label;
      style.textRole = role;
      Gui::Label({10, y, 900, 120}, "Catch the rats: 12", style);
      y += 120;
    }
    eng::Style fixed = eng::Skin::Default().label;
    fixed.fontSize = 37;
    Gui::Label({10, y, 900, 80}, "Paws 3 / 10", fixed);
    (void)Gui::Button({950, 10, 300, 90}, "Play");  // the skin's own size
  }
};

struct Screen {
  const char* name;
  int width, height;
  float dpi;
};

// Every glyph quad of the frame: how much larger it is drawn than its picture in the atlas.
std::vector<float> GlyphScales(const eng::GuiService& gui) {
  std::vector<float> scales;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(eng::GuiBackend::ContextOf(gui));
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  const float tw = static_cast<float>(atlas->TexWidth), th = static_cast<float>(atlas->TexHeight);
  ImDrawData* dd = ImGui::GetDrawData();
  for (int n = 0; dd && n < dd->CmdListsCount; ++n) {
    const ImDrawList* list = dd->CmdLists[n];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.TextureId != atlas->TexID) continue;  // images
      for (unsigned i = 0; i + 5 < cmd.ElemCount; i += 6) {
        const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset + i;
        const ImDrawVert& a = list->VtxBuffer[static_cast<int>(cmd.VtxOffset + idx[0])];
        const ImDrawVert& c = list->VtxBuffer[static_cast<int>(cmd.VtxOffset + idx[2])];
        float uw = std::fabs(c.uv.x - a.uv.x) * tw, uh = std::fabs(c.uv.y - a.uv.y) * th;
        if (uw < 2 || uh < 2) continue;  // a fill: the atlas's white pixel, not a glyph
        scales.push_back(std::fabs(c.pos.x - a.pos.x) / uw);
        scales.push_back(std::fabs(c.pos.y - a.pos.y) / uh);
      }
    }
  }
  ImGui::SetCurrentContext(previous);
  return scales;
}

using TextFaces = guitest::GuiTest;

class TextSharpness : public guitest::GuiTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(TextSharpness, EveryGlyphIsDrawnAtTheSizeItWasRasterisedAt) {
  const Screen& s = GetParam();
  ASSERT_EQ(gui.UseFont(CATGAME_CONTENT_DIR "/fonts/ui.ttf"), "");
  gui.BuildVertexListsAlways(true);  // what a window draws
  world.CreateObject("Labels")->Attach<Labels>();
  world.device().SetScreenSize(s.width, s.height);
  world.device().SetDotsPerInch(s.dpi);
  Frame();
  std::vector<float> scales = GlyphScales(gui);
  ASSERT_GT(scales.size(), 100u) << "the labels drew their glyphs";
  int off = 0;
  for (float k : scales) off += std::fabs(k - 1) > 0.05f;
  EXPECT_EQ(off, 0) << off << " of " << scales.size() << " glyph sides drawn scaled by more than 5% in the first frame";

  // The type scale in millimetres: a title is as tall on every phone, whatever its density.
  EXPECT_NEAR(gui.TextPixels(TextRole::Title) / s.dpi * 25.4f, eng::TypeScale::Default().titleMillimetres, 0.01f);
  EXPECT_GT(gui.TextPixels(TextRole::Heading), gui.TextPixels(TextRole::Body));
  EXPECT_GT(gui.TextPixels(TextRole::Body), gui.TextPixels(TextRole::Caption));
}

INSTANTIATE_TEST_SUITE_P(Phones, TextSharpness,
                         ::testing::Values(Screen{"Wide2400x1080", 2400, 1080, 400},
                                           Screen{"Mid1600x720", 1600, 720, 270},
                                           Screen{"Small1280x720", 1280, 720, 267}),
                         [](const auto& info) { return std::string(info.param.name); });

// Going from one phone to another rebuilds the faces for the new sizes, and
// drops the old screen's.
TEST_F(TextFaces, AnotherScreenGetsItsOwnFaces) {
  ASSERT_EQ(gui.UseFont(CATGAME_CONTENT_DIR "/fonts/ui.ttf"), "");
  gui.BuildVertexListsAlways(true);  // what a window draws
  world.CreateObject("Labels")->Attach<Labels>();
  world.device().SetScreenSize(1280, 720);
  world.device().SetDotsPerInch(267);
  Frame();
  std::vector<int> small = gui.fontSizes();
  world.device().SetScreenSize(2400, 1080);
  world.device().SetDotsPerInch(400);
  Frame();
  std::vector<int> wide = gui.fontSizes();
  EXPECT_NE(small, wide);
  int title = static_cast<int>(std::lround(gui.TextPixels(TextRole::Title)));
  EXPECT_NE(std::find(wide.begin(), wide.end(), title), wide.end()) << "the wide phone's title size is in the atlas";
  int old_title = static_cast<int>(std::lround(title * 267.0f / 400.0f));
  EXPECT_EQ(std::find(wide.begin(), wide.end(), old_title), wide.end()) << "the small phone's title size is gone";
  for (float k : GlyphScales(gui)) ASSERT_NEAR(k, 1, 0.05f);
  Frame();
  EXPECT_EQ(gui.fontSizes(), wide) << "a frame like the last one rebuilds nothing";
}

// Without a known density (a desktop window) the type scale takes a phone of the window's height.
TEST_F(TextFaces, AWindowWithoutDensityIsSizedLikeAPhoneOfItsHeight) {
  world.device().SetScreenSize(1280, 720);
  world.device().SetDotsPerInch(0);
  float dpi = 720 / eng::GuiService::kPhoneHeightMillimetres * 25.4f;
  EXPECT_NEAR(gui.TextPixels(TextRole::Body), eng::TypeScale::Default().bodyMillimetres * dpi / 25.4f, 0.01f);
}

}  // namespace
