// Textures without a window: pixels in both formats, errors for pixels
// outside the image, the Apply bookkeeping, image files (good and broken) and
// loading by name from the content folder.
#include <stb_image_write.h>
#include <sys/stat.h>

#include <fstream>

#include "render_fixture.h"

using eng::Color;
using eng::PixelFormat;
using eng::Texture;
using render_test::ScratchDir;

namespace {

// One step of an 8-bit channel on the 0 to 1 scale.
constexpr float kByte = 1.0f / 255.0f;

// The tolerance is just over half a step, so rounding to the nearest byte passes with a little
// room for float error, while a channel one whole step off fails.
void ExpectColorNear(Color got, Color want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, kByte * 0.51f) << what;
  EXPECT_NEAR(got.g, want.g, kByte * 0.51f) << what;
  EXPECT_NEAR(got.b, want.b, kByte * 0.51f) << what;
  EXPECT_NEAR(got.a, want.a, kByte * 0.51f) << what;
}

std::string FormatName(PixelFormat f) { return f == PixelFormat::Rgb8 ? "Rgb8" : "Rgba8"; }

// Writes an image file; `rows` is top row first, as image files are.
void WritePng(const std::string& path, int w, int h, int channels, const std::vector<uint8_t>& rows) {
  // A failed ASSERT leaves only this helper; the calling test runs on. The last argument is the
  // row stride in bytes, so rows must be packed with no padding.
  ASSERT_TRUE(stbi_write_png(path.c_str(), w, h, channels, rows.data(), w * channels)) << path;
}

// Binary mode and writing by the string's length keep zero bytes intact, which the hand-made PNG
// headers below contain.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

TEST(TexturePixels, StoredAtEightBitsPerChannelInEitherFormat) {
  struct Case {
    PixelFormat format;
    // Expected values are whole bytes over 255: 0.2 gives exactly 51, while 0.5 gives 127.5 and
    // must be stored as 128, not 127.
    Color in, out;
  } cases[] = {
      {PixelFormat::Rgba8, {1, 0, 0, 1}, {1, 0, 0, 1}},
      {PixelFormat::Rgba8, {0.2f, 0.4f, 0.6f, 0.5f}, {51 / 255.f, 102 / 255.f, 153 / 255.f, 128 / 255.f}},
      {PixelFormat::Rgba8, {1.5f, -1, 0.5f, 2}, {1, 0, 128 / 255.f, 1}},  // clamped
      {PixelFormat::Rgba8, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {PixelFormat::Rgb8, {0.2f, 0.4f, 0.6f, 0.5f}, {51 / 255.f, 102 / 255.f, 153 / 255.f, 1}},  // no alpha
      {PixelFormat::Rgb8, {0, 1, 0, 0}, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    // Width and height differ so that swapped coordinates show up. (4, 2) is the last texel of the
    // buffer: index 2 * 5 + 4 = 14 of 15.
    Texture t(5, 3, c.format, "pixels");
    EXPECT_EQ(t.SetTexel(4, 2, c.in), "");
    // Starting from a non-empty text proves that a successful read clears the error.
    std::string err = "unset";
    ExpectColorNear(t.Texel(4, 2, &err), c.out, FormatName(c.format));
    EXPECT_EQ(err, "");
    // Neighbours keep the starting colour: black for Rgb8, clear for Rgba8.
    Color start = c.format == PixelFormat::Rgb8 ? Color::Black() : Color::Clear();
    ExpectColorNear(t.Texel(3, 2), start, FormatName(c.format) + " neighbour");
    ExpectColorNear(t.Texel(4, 1), start, FormatName(c.format) + " neighbour");
    // Rows are packed tightly: an Rgb8 row of 15 bytes is not padded to 16, so the sizes are 45
    // and 60 bytes.
    EXPECT_EQ(t.pixelData().size(), 5u * 3u * (c.format == PixelFormat::Rgb8 ? 3u : 4u));
  }
}

TEST(TexturePixels, OutsideTheImageIsAnErrorNamingPixelAndSize) {
  // The first four lie one step past each edge. (4, 0) matters most: as a flat index it is 4,
  // which is inside the buffer and belongs to (0, 1), so x and y must each be checked.
  const std::pair<int, int> outside[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {100, 100}, {-5, -5}};
  for (PixelFormat format : {PixelFormat::Rgb8, PixelFormat::Rgba8}) {
    Texture t(4, 3, format, "fur");
    // Starts from the applied state, so the check after the loop speaks of the refused writes
    // alone.
    t.Upload();
    for (auto [x, y] : outside) {
      std::string where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      std::string err = t.SetTexel(x, y, Color::Red());
      EXPECT_NE(err.find(where), std::string::npos) << err;
      EXPECT_NE(err.find("4x3"), std::string::npos) << err;
      EXPECT_NE(err.find("fur"), std::string::npos) << err;
      std::string get_err;
      EXPECT_EQ(t.Texel(x, y, &get_err), Color::Clear()) << FormatName(format) << " " << where;
      EXPECT_NE(get_err.find(where), std::string::npos) << get_err;
    }
    EXPECT_FALSE(t.hasUnappliedChanges()) << "a refused write changes nothing";
    for (const Color& c : t.Texels()) EXPECT_EQ(c, format == PixelFormat::Rgb8 ? Color::Black() : Color::Clear());
  }
}

TEST(TexturePixels, SetPixelsFillsRowsFromTheBottomAndChecksTheCount) {
  for (PixelFormat format : {PixelFormat::Rgb8, PixelFormat::Rgba8}) {
    Texture t(3, 2, format);
    std::vector<Color> colors;
    // Red climbs in fifths while green falls, so all six colours differ and a swapped row or
    // column cannot pass. Index 3 is the start of the upper row, (0, 1).
    for (int i = 0; i < 6; ++i) colors.push_back({i / 5.0f, 1 - i / 5.0f, 0.5f, 1});
    EXPECT_EQ(t.SetTexels(colors), "");
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) ExpectColorNear(t.Texel(x, y), colors[y * 3 + x], FormatName(format));
    auto back = t.Texels();
    ASSERT_EQ(back.size(), 6u);
    for (size_t i = 0; i < 6; ++i) ExpectColorNear(back[i], colors[i], "Texels order");

    // None, one too few and one too many for 3 x 2 texels.
    for (size_t wrong : {0u, 5u, 7u}) {
      std::string err = t.SetTexels(std::vector<Color>(wrong, Color::Red()));
      EXPECT_NE(err.find("needs 6"), std::string::npos) << err;
      EXPECT_NE(err.find("got " + std::to_string(wrong)), std::string::npos) << err;
    }
    ExpectColorNear(t.Texel(0, 0), colors[0], "unchanged after a refused SetTexels");

    // One byte short of a full image. The texture's own buffer can serve as the source because the
    // call has to refuse before copying.
    std::string err = t.SetPixelData(t.pixelData().data(), t.pixelData().size() - 1);
    EXPECT_NE(err.find("bytes"), std::string::npos) << err;
  }
}

TEST(TexturePixels, SizesBelowOneBecomeOne) {
  // Zero and negative are raised separately per side; the write below shows that the one texel
  // really has storage.
  Texture t(0, -3, PixelFormat::Rgba8);
  EXPECT_EQ(t.width(), 1);
  EXPECT_EQ(t.height(), 1);
  EXPECT_EQ(t.SetTexel(0, 0, Color::Green()), "");
}

TEST(TextureApply, ChangesWaitForApplyAndNothingUploadsWithoutAContext) {
  for (PixelFormat format : {PixelFormat::Rgb8, PixelFormat::Rgba8}) {
    Texture t(2, 2, format);
    EXPECT_FALSE(t.hasUnappliedChanges());
    EXPECT_TRUE(t.uploadPending()) << "a texture never uploaded goes up at its first draw";
    EXPECT_EQ(t.uploadCount(), 0);

    t.SetTexel(0, 0, Color::Red());
    t.SetTexel(1, 1, Color::Green());
    EXPECT_TRUE(t.hasUnappliedChanges());
    // Upload() only marks the pixels as ready: it clears the unapplied flag, but the texture stays
    // pending until a GL context takes it.
    t.Upload();
    EXPECT_FALSE(t.hasUnappliedChanges());
    EXPECT_TRUE(t.uploadPending());

    // All bytes at 255 mean opaque white in both formats, so one expectation serves for both.
    std::vector<uint8_t> raw(t.pixelData().size(), 255);
    EXPECT_EQ(t.SetPixelData(raw.data(), raw.size()), "");
    EXPECT_TRUE(t.hasUnappliedChanges());
    ExpectColorNear(t.Texel(1, 0), Color::White(), "raw bytes");

    // Asking for the GL texture without a context must neither count as an upload nor clear the
    // pending flag, or the pixels would be missing once a window opens.
    EXPECT_EQ(t.GpuId(), 0u) << "no GL context in a headless test";
    EXPECT_EQ(t.uploadCount(), 0);
    EXPECT_TRUE(t.uploadPending());
  }
}

TEST(TextureFiles, ImagesLoadTheRightWayUpInTheirFormat) {
  ScratchDir dir("texfiles");
  // Top row: red, green. Bottom row: blue, half-transparent white.
  WritePng(dir / "rgba.png", 2, 2, 4, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
  WritePng(dir / "rgb.png", 2, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  // One grey byte per pixel. It loads as Rgb8 with the value repeated, so 128 becomes (128, 128,
  // 128).
  WritePng(dir / "grey.png", 2, 2, 1, {0, 255, 128, 64});

  struct Case {
    std::string file;
    PixelFormat format;
    Color top_left, top_right, bottom_left, bottom_right;
  } cases[] = {
      {"rgba.png", PixelFormat::Rgba8, Color::Red(), Color::Green(), {0, 0, 1, 1}, {1, 1, 1, 128 / 255.f}},
      {"rgb.png", PixelFormat::Rgb8, Color::Red(), Color::Green(), {0, 0, 1, 1}, Color::White()},
      {"grey.png",
       PixelFormat::Rgb8,
       Color::Black(),
       Color::White(),
       {128 / 255.f, 128 / 255.f, 128 / 255.f, 1},
       {64 / 255.f, 64 / 255.f, 64 / 255.f, 1}},
  };
  for (const Case& c : cases) {
    std::string err = "unset";
    auto t = Texture::Load(dir / c.file, &err);
    ASSERT_TRUE(t) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(t->format(), c.format) << c.file;
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 2);
    // Files store the top row first and textures the bottom row first, so the file's first row is
    // read back at y = 1. Four different corners catch a flip either way.
    ExpectColorNear(t->Texel(0, 1), c.top_left, c.file + " top left");
    ExpectColorNear(t->Texel(1, 1), c.top_right, c.file + " top right");
    ExpectColorNear(t->Texel(0, 0), c.bottom_left, c.file + " bottom left");
    ExpectColorNear(t->Texel(1, 0), c.bottom_right, c.file + " bottom right");
    EXPECT_FALSE(t->hasUnappliedChanges()) << "a loaded image is applied";
    EXPECT_TRUE(t->uploadPending());
  }
}

TEST(TextureFiles, BrokenOrMissingFilesGiveAnErrorNamingTheFile) {
  ScratchDir dir("texbad");
  // The valid file from which the truncated, huge, thin and large ones are built.
  WritePng(dir / "good.png", 1, 1, 3, {1, 2, 3});
  std::string png;
  {
    std::ifstream in(dir / "good.png", std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  WriteBytes(dir / "garbage.png", "this is not an image at all");
  WriteBytes(dir / "empty.png", "");
  // Twenty bytes end inside the PNG header, after the width and before the height.
  WriteBytes(dir / "truncated.png", png.substr(0, 20));
  std::filesystem::create_directories(dir.path() / "folder.png");
  // Opening a FIFO for reading waits for a writer, so the loader must look at the file type first
  // or this test would hang.
  ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  // Reading /dev/zero never reaches an end. Going through a link checks that the target's type
  // counts.
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zeros.png");
  // A header claiming 10000 x 10000 pixels (400 MB decoded) in a 40-byte file.
  std::string huge = png.substr(0, 16);
  // PNG keeps width and height as big-endian 32-bit numbers at bytes 16 and 20; 10000 becomes 00
  // 00 27 10.
  for (uint32_t side : {10000u, 10000u})
    for (int shift : {24, 16, 8, 0}) huge += static_cast<char>((side >> shift) & 0xFF);
  huge += png.substr(24, 16);
  WriteBytes(dir / "huge.png", huge);
  // One side too long although the pixels in all would fit.
  std::string thin = huge;
  // Overwrites the width with 5000 (00 00 13 88); the next line sets the height to 1.
  for (int i = 0; i < 4; ++i) thin[16 + i] = static_cast<char>((5000u >> (24 - 8 * i)) & 0xFF);
  for (int i = 0; i < 4; ++i) thin[20 + i] = static_cast<char>((1u >> (24 - 8 * i)) & 0xFF);
  WriteBytes(dir / "thin.png", thin);
  // Larger than any texture may be: a sparse file, no disk used.
  WriteBytes(dir / "large.png", png);
  // The file still begins with a valid picture, so only its length can be the reason for refusing
  // it.
  std::filesystem::resize_file(dir / "large.png", 64ull << 20);

  struct Case {
    std::string file, why;
  } cases[] = {
      {"missing.png", "not found"},
      {"garbage.png", "not a readable image"},
      {"empty.png", "is empty"},
      {"truncated.png", "not a readable image"},
      {"folder.png", "is a folder"},
      {"fifo.png", "is a FIFO, not a file"},
      {"zeros.png", "is a character device, not a file"},
      {"huge.png", "a picture of 10000x10000 pixels, more than the 4096 a side"},
      {"thin.png", "a picture of 5000x1 pixels"},
      {"large.png", "more than the 8 MiB a texture file may hold"},
  };
  for (const Case& c : cases) {
    std::string err;
    auto t = Texture::Load(dir / c.file, &err);
    EXPECT_FALSE(t) << c.file;
    EXPECT_NE(err.find(dir / c.file), std::string::npos) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
  }
  EXPECT_FALSE(Texture::Load(dir / "missing.png", nullptr)) << "no error text wanted: still no crash";
}

TEST(TextureFiles, SceneFieldsLoadByNameFromTheContentFolderAndShareOneCopy) {
  ScratchDir root("texnamed");
  std::filesystem::create_directories(root.path() / "textures");
  WritePng(root / "textures/grass.png", 1, 1, 3, {0, 200, 0});
  eng::World world;
  render_test::TestContext ctx(world, root.path().string());
  using Codec = eng::FieldCodec<std::shared_ptr<Texture>>;

  std::shared_ptr<Texture> a, b;
  EXPECT_EQ(Codec::Load(a, "grass", ctx), "");
  EXPECT_EQ(Codec::Load(b, "grass.png", ctx), "");
  ASSERT_TRUE(a);
  // Compares pointers, not pixels: the name with and without its extension must lead to the same
  // shared object.
  EXPECT_EQ(a, b) << "one file, one texture";
  ExpectColorNear(a->Texel(0, 0), {0, 200 / 255.f, 0, 1}, "grass");
  EXPECT_EQ(Codec::Save(a), eng::Json("grass"));

  // A second reference to the loaded texture, to notice a failed load that empties or replaces the
  // field.
  std::shared_ptr<Texture> keep = a;
  // "nope" appears twice because one message must hold both the file name and the reason. The last
  // two try to leave the content folder, by climbing and by an absolute path.
  struct Bad {
    eng::Json value;
    std::string why;
  } bad[] = {{"nope", "nope.png"},
             {"nope", "not found"},
             {42, "texture name"},
             {eng::Json::array(), "texture name"},
             {"../../outside", "texture '../../outside' leaves the content folder"},
             {"/etc/outside", "texture '/etc/outside' is not a name under the content folder"}};
  for (const Bad& c : bad) {
    std::string err = Codec::Load(a, c.value, ctx);
    EXPECT_NE(err.find(c.why), std::string::npos) << c.value.dump() << ": " << err;
    EXPECT_EQ(a, keep) << "a failed load leaves the field alone";
  }
  // Null is a valid value meaning no texture: it empties the field without an error, unlike the
  // number and the array above.
  EXPECT_EQ(Codec::Load(a, nullptr, ctx), "");
  EXPECT_FALSE(a);

  // Since null loads as an empty field, a texture made in code does not come back from a saved
  // scene.
  auto made = std::make_shared<Texture>(2, 2);
  EXPECT_TRUE(Codec::Save(made).is_null()) << "textures made in code have no file to name";
}
