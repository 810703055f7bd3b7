// The GUI font, rasterised by FreeType at every size it is drawn at.
//
// A face drawn larger or smaller than it was rasterised is a scaled bitmap:
// soft when enlarged, grainy when shrunk. So text asks for a face at its own
// pixel size (rounded to the pixel, at most 4% off for text of 12 px and
// more); a size the atlas lacks is drawn with the nearest face this once and
// rasterised before the next draw (the GUI service rebuilds between passes
// and drawing, so in practice the first frame already has it). The atlas is
// cleared and built again whole: ImGui's atlas does not grow in place.
// A screen of another size or density asks for other sizes; the rebuild after
// it drops the sizes nothing asked for since.
#include "gui/gui_fonts.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace eng {

namespace {

// Latin text; larger faces take only Basic Latin to keep the atlas small.
const ImWchar kLatin[] = {0x0020, 0x00FF, 0x2013, 0x2014, 0x2018, 0x201D, 0x2022, 0x2022, 0x2026, 0x2026, 0};
const ImWchar kBasicLatin[] = {0x0020, 0x007E, 0};
constexpr int kLargeFace = 120;
constexpr int kSmallest = 6, kLargest = 400;
constexpr int kDefaultSize = 16;

}  // namespace

int GuiFonts::Key(float pixels) {
  if (!std::isfinite(pixels)) return kDefaultSize;
  return std::clamp(static_cast<int>(std::lround(pixels)), kSmallest, kLargest);
}

float GuiFonts::RasterSize(const ImFont* face) { return face ? face->FontSize : 0.0f; }

std::vector<int> GuiFonts::sizes() const {
  std::vector<int> out;
  for (auto& [size, face] : faces_) out.push_back(size);
  return out;
}

std::string GuiFonts::Load(const std::string& ttf_path) {
  std::string err;
  ttf_.clear();
  builtIn_ = true;
  if (!ttf_path.empty()) {
    std::ifstream in(ttf_path, std::ios::binary);
    ttf_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (ttf_.empty())
      err = ttf_path + ": unreadable or empty";
    else
      builtIn_ = false;
  }
  std::vector<int> wanted = sizes();
  if (wanted.empty()) wanted.push_back(kDefaultSize);
  Build(wanted);
  if (!builtIn_ && !atlas_->IsBuilt()) {
    err = ttf_path + ": the font cannot be built (damaged file?)";
    ttf_.clear();
    builtIn_ = true;
    Build(wanted);
  }
  return err;
}

void GuiFonts::Build(const std::vector<int>& wanted) {
  atlas_->Clear();
  atlas_->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas_->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  atlas_->TexGlyphPadding = 1;
  faces_.clear();
  for (int size : wanted) {
    ImFontConfig cfg;
    cfg.SizePixels = static_cast<float>(size);
    cfg.GlyphRanges = size >= kLargeFace ? kBasicLatin : kLatin;
    cfg.FontDataOwnedByAtlas = false;
    ImFont* face = builtIn_
                       ? atlas_->AddFontDefault(&cfg)
                       : atlas_->AddFontFromMemoryTTF(ttf_.data(), static_cast<int>(ttf_.size()), cfg.SizePixels, &cfg);
    if (face) faces_[size] = face;
  }
  if (!atlas_->Build()) faces_.clear();
  missing_.clear();
  ++rebuilds_;
}

ImFont* GuiFonts::FaceFor(float pixels) {
  int key = Key(pixels);
  lastAsked_[key] = frame_;
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  missing_[key] = true;
  if (faces_.empty()) return atlas_->Fonts.empty() ? nullptr : atlas_->Fonts[0];
  auto above = faces_.lower_bound(key);
  if (above == faces_.end()) return std::prev(above)->second;
  if (above == faces_.begin()) return above->second;
  auto below = std::prev(above);
  return (above->first - key) < (key - below->first) ? above->second : below->second;
}

bool GuiFonts::Rebuild() {
  if (missing_.empty() && !prune_) return false;
  // This frame's sizes come first; older ones stay while there is room.
  std::vector<int> recent, older;
  for (auto& [size, when] : lastAsked_) (when == frame_ ? recent : older).push_back(size);
  if (prune_) older.clear();
  std::sort(older.begin(), older.end(), [&](int a, int b) { return lastAsked_[a] > lastAsked_[b]; });
  std::vector<int> keep = recent;
  for (int size : older)
    if (keep.size() < kMaxFaces) keep.push_back(size);
  if (keep.size() > kMaxFaces) keep.resize(kMaxFaces);
  if (keep.empty()) keep.push_back(kDefaultSize);
  std::sort(keep.begin(), keep.end());
  bool same = keep == sizes();
  prune_ = false;
  if (same) {
    missing_.clear();
    return false;
  }
  for (auto it = lastAsked_.begin(); it != lastAsked_.end();)
    it = std::find(keep.begin(), keep.end(), it->first) == keep.end() ? lastAsked_.erase(it) : std::next(it);
  Build(keep);
  return true;
}

}  // namespace eng
