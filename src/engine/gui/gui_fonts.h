// The GUI font's faces, one per pixel size the screens draw text at, in one
// ImGui atlas. Internal to the GUI module.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace eng {

class GuiFonts {
 public:
  // Faces that stay in the atlas at most; past this, sizes unused for a while go.
  static constexpr size_t kMaxFaces = 24;

  explicit GuiFonts(ImFontAtlas* atlas) : atlas_(atlas) {}

  // Reads a TrueType/OpenType file ("" for the built-in font) and builds the
  // atlas at the sizes wanted so far. "" or what is wrong; on an error the
  // built-in font is used.
  std::string Load(const std::string& ttf_path);

  // The face to draw text `pixels` high with: the one rasterised at that size
  // (to the pixel) when the atlas has it, else the nearest one, and the size
  // is rasterised at the next Rebuild.
  ImFont* FaceFor(float pixels);
  // The size a face of this set was rasterised at.
  static float RasterSize(const ImFont* face);
  // True when a size was asked for that the atlas does not have.
  bool wantsRebuild() const { return !missing_.empty(); }
  // Rasterises every wanted size into a new atlas. Only outside an ImGui
  // frame. Returns true when the atlas changed.
  bool Rebuild();
  // A new GUI frame: sizes asked for from now on are this frame's.
  void BeginFrame() { ++frame_; }
  // The screen changed size or density: the next rebuild keeps only the
  // sizes asked for in its frame.
  void ScreenChanged() { prune_ = true; }
  // Sizes in the atlas, in pixels.
  std::vector<int> sizes() const;
  uint64_t rebuilds() const { return rebuilds_; }

 private:
  static int Key(float pixels);
  void Build(const std::vector<int>& sizes);

  ImFontAtlas* atlas_;
  std::vector<unsigned char> ttf_;  // the file, kept alive for the atlas
  bool builtIn_ = true;
  std::map<int, ImFont*> faces_;
  std::map<int, uint64_t> lastAsked_;  // size -> the frame it was last asked for in
  uint64_t frame_ = 0;
  std::map<int, bool> missing_;
  bool prune_ = false;
  uint64_t rebuilds_ = 0;
};

}  // namespace eng
