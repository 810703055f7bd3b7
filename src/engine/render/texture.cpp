// Textures: pixels live on the CPU side in the texture's own format (rows
// from the bottom); the GL copy is made or refreshed lazily by GpuId(), only
// while a context is open, and only when Upload() (or a first use) asked for
// it. Image files are decoded with stb_image (libstb carries its code) and
// flipped so that row 0 is the bottom. Named content textures are cached by
// path through weak pointers, so objects share one copy while it is used.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/file_budget.h"
#include "engine/json_file.h"
#include "engine/render.h"
#include "render/gl.h"

namespace eng {

namespace {

// Rounds to the nearest step, so a byte turned into a float by FromByte and back stays the same;
// 0.5 becomes 128. Values outside 0..1 are clamped first.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }
float FromByte(uint8_t b) { return static_cast<float>(b) / 255.0f; }

std::string SizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

// A size of zero or less becomes 1, so there is always at least one pixel to store.
Texture::Texture(int width, int height, PixelFormat format, std::string name)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), format_(format), name_(std::move(name)) {
  pixels_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);  // black, or clear with alpha
}

Texture::~Texture() { ReleaseGpu(); }

std::string Texture::OutsideError(int x, int y) const {
  return "texture '" + (name_.empty() ? std::string("(unnamed)") : name_) + "' (" + SizeText(width_, height_) +
         "): pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the image";
}

// Returns an empty string on success and the reason on failure. Only the CPU pixels change; the GL
// copy keeps its old content until Upload() is called and GpuId() next runs.
std::string Texture::SetTexel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return OutsideError(x, y);
  // In an Rgb8 image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * bytesPerPixel()];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  if (format_ == PixelFormat::Rgba8) p[3] = ToByte(c.a);
  unapplied_ = true;
  return "";
}

// Outside the image it returns the clear colour and fills error if one was given; success empties
// error. Rgb8 has no stored alpha, so it reads as 1.
Color Texture::Texel(int x, int y, std::string* error) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    if (error) *error = OutsideError(x, y);
    return Color::Clear();
  }
  if (error) error->clear();
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * bytesPerPixel()];
  return {FromByte(p[0]), FromByte(p[1]), FromByte(p[2]), format_ == PixelFormat::Rgba8 ? FromByte(p[3]) : 1.0f};
}

// Colours come row by row, pixel (x, y) at y * width + x, the order Texels() returns. The count is
// checked before anything is written, so a refused call changes nothing.
std::string Texture::SetTexels(const std::vector<Color>& colors) {
  size_t want = static_cast<size_t>(width_) * height_;
  if (colors.size() != want)
    return "texture '" + name_ + "' (" + SizeText(width_, height_) + "): SetTexels needs " + std::to_string(want) +
           " colours, got " + std::to_string(colors.size());
  int bpp = bytesPerPixel();
  for (size_t i = 0; i < want; ++i) {
    uint8_t* p = &pixels_[i * bpp];
    p[0] = ToByte(colors[i].r);
    p[1] = ToByte(colors[i].g);
    p[2] = ToByte(colors[i].b);
    if (bpp == 4) p[3] = ToByte(colors[i].a);
  }
  unapplied_ = true;
  return "";
}

std::vector<Color> Texture::Texels() const {
  std::vector<Color> out;
  out.reserve(static_cast<size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.push_back(Texel(x, y));
  return out;
}

// Takes bytes in the texture's own format with no padding between rows: a 4x4 Rgb8 image needs
// exactly 48.
std::string Texture::SetPixelData(const uint8_t* bytes, size_t size) {
  if (size != pixels_.size() || (!bytes && size))
    return "texture '" + name_ + "' (" + SizeText(width_, height_) + "): pixel data must be " +
           std::to_string(pixels_.size()) + " bytes, got " + std::to_string(size);
  std::copy(bytes, bytes + size, pixels_.begin());
  unapplied_ = true;
  return "";
}

// Only marks the pixels for sending; GpuId() does the GL work. Several calls before the next use
// therefore cost one transfer, and no context has to be open here.
void Texture::Upload() {
  unapplied_ = false;
  upload_pending_ = true;
}

void Texture::ReleaseGpu() {
  // A name from an earlier context must not be deleted: in the current one the same number may
  // belong to another texture.
  if (gpu_id_ && gpu_generation_ == gl::Generation()) glDeleteTextures(1, &gpu_id_);
  gpu_id_ = 0;
  gpu_generation_ = 0;
}

// Returns 0 while no context is ready. Otherwise it leaves the texture bound to GL_TEXTURE_2D on
// the active unit, which callers must allow for.
unsigned Texture::GpuId() {
  if (!gl::Ready()) return 0;
  if (gpu_generation_ != gl::Generation()) {
    // Made in an earlier context (or never): start over in this one.
    gpu_id_ = 0;
    // The new context has none of the pixels, so they are sent even if Upload() was not called
    // again.
    upload_pending_ = true;
  }
  bool fresh = false;
  if (!gpu_id_) {
    glGenTextures(1, &gpu_id_);
    gpu_generation_ = gl::Generation();
    fresh = true;
  }
  glBindTexture(GL_TEXTURE_2D, gpu_id_);
  if (upload_pending_) {
    // Rows are packed tightly. GL's default alignment of 4 would expect 12 bytes for an Rgb8 row 3
    // wide, which really has 9.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum fmt = format_ == PixelFormat::Rgb8 ? GL_RGB : GL_RGBA;
    GLint internal = format_ == PixelFormat::Rgb8 ? GL_RGB8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width_, height_, 0, fmt, GL_UNSIGNED_BYTE, pixels_.data());
    // The smaller levels are derived from the base image, so each new upload has to rebuild them.
    if (sampling == Sampling::Smooth) glGenerateMipmap(GL_TEXTURE_2D);
    upload_pending_ = false;
    ++upload_count_;
    fresh = true;
  }
  if (fresh || gpu_filter_ != sampling || gpu_wrap_ != wrapMode) {
    bool linear = sampling == Sampling::Smooth;
    // Switching to Smooth without an upload: the mipmap filter set next needs levels that were not
    // built for the earlier sampling. A fresh texture got them just above.
    if (linear && !fresh && gpu_filter_ != sampling) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    GLint wrap = wrapMode == TextureEdge::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gpu_filter_ = sampling;
    gpu_wrap_ = wrapMode;
  }
  return gpu_id_;
}

std::shared_ptr<Texture> Texture::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Texture> {
    if (error) *error = "texture file '" + path + "': " + why;
    return nullptr;
  };
  std::error_code ec;
  // The error_code forms report failure through ec instead of throwing.
  if (!std::filesystem::exists(path, ec)) return fail("not found");
  if (std::filesystem::is_directory(path, ec)) return fail("is a folder, not an image");
  std::vector<unsigned char> bytes;
  if (auto e = ReadBudgeted(path, FileKind::Texture, bytes); !e.empty()) {
    // fail() puts the path in front itself, so a leading copy of it is cut off to avoid naming it
    // twice.
    if (e.starts_with(path + ": ")) e.erase(0, path.size() + 2);
    return fail(e);
  }
  return FromFileBytes(bytes, path, error);
}

std::shared_ptr<Texture> Texture::FromFileBytes(const std::vector<unsigned char>& bytes, const std::string& path,
                                                std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Texture> {
    if (error) *error = "texture file '" + path + "': " + why;
    return nullptr;
  };
  if (bytes.empty()) return fail("is empty");
  // stb_image takes the length as an int, so the casts below need this limit.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("is too large");

  int w = 0, h = 0, channels = 0;
  // Reads only the header, so the picture's size can be checked before decoding allocates memory
  // for its pixels.
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
    return fail(std::string("not a readable image (") + stbi_failure_reason() + ")");
  if (auto e = CheckPictureSize(w, h); !e.empty()) return fail(e);
  // Two channels are grey with alpha and four are colour with alpha. Grey images are expanded to
  // colour by asking for 3 or 4 channels, matching the two pixel formats.
  bool alpha = channels == 2 || channels == 4;
  int want = alpha ? 4 : 3;
  unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, want);
  if (!data) return fail(std::string("not a readable image (") + stbi_failure_reason() + ")");

  auto tex = std::make_shared<Texture>(w, h, alpha ? PixelFormat::Rgba8 : PixelFormat::Rgb8,
                                       std::filesystem::path(path).stem().string());
  size_t row = static_cast<size_t>(w) * want;
  // With h = 3, our row 0 is copied from file row 2 and our row 2 from file row 0.
  for (int y = 0; y < h; ++y)  // the file's top row becomes our last
    std::copy(data + static_cast<size_t>(h - 1 - y) * row, data + static_cast<size_t>(h - y) * row,
              tex->pixels_.begin() + static_cast<std::ptrdiff_t>(y * row));
  stbi_image_free(data);
  tex->Upload();
  if (error) error->clear();
  return tex;
}

// Turns a content name into a file path and returns the live texture for that path, or loads it.
// While someone still holds the texture, the file is not read again.
std::shared_ptr<Texture> Texture::LoadNamed(const std::string& content_root, const std::string& name,
                                            std::string* error) {
  if (name.empty()) {
    if (error) *error = "texture name is empty";
    return nullptr;
  }
  std::string where;
  if (auto e = ContentFilePath(content_root, "textures", name, where); !e.empty()) {
    if (error) *error = "texture " + e;
    return nullptr;
  }
  std::filesystem::path file = where;
  // A name without an extension means a PNG: "cat" finds cat.png.
  if (!file.has_extension()) file += ".png";
  // The normalised path is the cache key, so different spellings of one path share an entry.
  std::string key = file.lexically_normal().string();
  if (auto e = RefuseFolder(key); !e.empty()) {
    if (error) *error = e;
    return nullptr;
  }

  static std::map<std::string, std::weak_ptr<Texture>> cache;
  if (auto it = cache.find(key); it != cache.end())
    if (auto tex = it->second.lock()) {
      if (error) error->clear();
      return tex;
    }
  // A failed load is not cached, so the next request tries the file again.
  auto tex = Load(key, error);
  if (!tex) return nullptr;
  // Save() writes this name. A cache hit keeps the first one: if "cat" loaded the texture, asking
  // for "cat.png" returns it still named "cat".
  tex->content_name_ = name;
  // Expired entries are dropped only when a new texture is added, which keeps the map from growing
  // with every path ever used.
  std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
  cache[key] = tex;
  return tex;
}

// A texture made in code has no content name and is saved as null, so its pixels do not survive a
// save and load.
Json FieldCodec<std::shared_ptr<Texture>>::Save(const std::shared_ptr<Texture>& v) {
  if (!v || v->contentName().empty()) return nullptr;
  return v->contentName();
}

// On any error v keeps the texture it had; only null or a successful load replaces it.
std::string FieldCodec<std::shared_ptr<Texture>>::Load(std::shared_ptr<Texture>& v, const Json& j, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return "";
  }
  if (!j.is_string()) return "expected a texture name (a string) or null";
  std::string error;
  auto tex = Texture::LoadNamed(ctx.ContentRoot(), j.get<std::string>(), &error);
  if (!tex) return error;
  v = std::move(tex);
  return "";
}

}  // namespace eng
