// The radar. Size, centre, textures and the centre object are fixed once
// before the first frame; the zoom, the active flags and the group tags are
// read in every pass. Each pass searches the watched tags afresh, so objects
// that appear, vanish or change tag show at once; nothing is cached.
//
// The range is tested in 3-D (height counts) and the blip placed in the
// horizontal plane, so every drawn blip's centre lies within (W - 2) / 2
// pixels of the radar's centre.
#include "game/overlays/newradar_system.h"

#include <cmath>
#include <vector>

#include "engine/gui.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"

namespace game {

using RT = NewradarSystem::RadarTypes;
using RL = NewradarSystem::RadarLocations;
using RS = NewradarSystem::RingStyles;
using BS = NewradarSystem::BlipShapes;

// Draws a radar over the screen in two stages. OnFirstFrame turns the screen size and the designer
// fields into a square size, a centre in pixels, one texture per blip group and a ring background,
// and looks up the centre object. OnGuiPass then layers the background, the blips of the active
// groups and the centre mark, using those stored results and dereferencing the centre mark's
// texture when that mark is on, so the setup has to come first. Each blip is placed by its offset
// from the centre object times the zoom, and dropped when it lies beyond Range().
constexpr eng::FieldRange kPixelsRange{1, 64, false};

// The initialiser runs with the program's other static initialisation, so the component registers
// itself without a call from elsewhere.
static const bool kRegistered = eng::RegisterComponent<NewradarSystem>("NewradarSystem", [](auto& c) {
  c.Enum("radarLocation", &NewradarSystem::radarLocation,
         {{"TopLeft", RL::TopLeft},
          {"TopCenter", RL::TopCenter},
          {"TopRight", RL::TopRight},
          {"BottomLeft", RL::BottomLeft},
          {"BottomCenter", RL::BottomCenter},
          {"BottomRight", RL::BottomRight},
          {"Left", RL::Left},
          {"Center", RL::Center},
          {"Right", RL::Right},
          {"Custom", RL::Custom}});
  c.Field("radarLocationCustom", &NewradarSystem::radarLocationCustom);
  c.Enum("radarType", &NewradarSystem::radarType,
         {{"Textured", RT::Textured}, {"Round", RT::Round}, {"Transparent", RT::Transparent}});
  c.Field("radarBackgroundA", &NewradarSystem::radarBackgroundA);
  c.Field("radarBackgroundB", &NewradarSystem::radarBackgroundB);
  c.Field("radarTexture", &NewradarSystem::radarTexture);
  c.Field("radarSize", &NewradarSystem::radarSize);
  c.Field("radarZoom", &NewradarSystem::radarZoom);
  c.Field("radarCenterActive", &NewradarSystem::radarCenterActive);
  c.Field("radarCenterColor", &NewradarSystem::radarCenterColor);
  c.Field("radarCenterTag", &NewradarSystem::radarCenterTag);
  c.Field("radarBlip1Active", &NewradarSystem::radarBlip1Active);
  c.Field("radarBlip1Color", &NewradarSystem::radarBlip1Color);
  c.Field("radarBlip1Tag", &NewradarSystem::radarBlip1Tag);
  c.Field("radarBlip2Active", &NewradarSystem::radarBlip2Active);
  c.Field("radarBlip2Color", &NewradarSystem::radarBlip2Color);
  c.Field("radarBlip2Tag", &NewradarSystem::radarBlip2Tag);
  c.Field("radarBlip3Active", &NewradarSystem::radarBlip3Active);
  c.Field("radarBlip3Color", &NewradarSystem::radarBlip3Color);
  c.Field("radarBlip3Tag", &NewradarSystem::radarBlip3Tag);
  c.Field("radarBlip4Active", &NewradarSystem::radarBlip4Active);
  c.Field("radarBlip4Color", &NewradarSystem::radarBlip4Color);
  c.Field("radarBlip4Tag", &NewradarSystem::radarBlip4Tag);
  c.Enum("radarRingStyle", &NewradarSystem::radarRingStyle, {{"Bands", RS::Bands}, {"Thin", RS::Thin}});
  c.Field("radarRingPixels", &NewradarSystem::radarRingPixels, kPixelsRange);
  c.Field("radarBlipPixels", &NewradarSystem::radarBlipPixels, kPixelsRange);
  c.Field("radarCenterPixels", &NewradarSystem::radarCenterPixels, kPixelsRange);
  // One table serves all five shape fields, so a shape added here becomes selectable for the
  // centre mark and every group at once.
  const std::vector<std::pair<std::string, BS>> shapes = {{"Square", BS::Square},
                                                          {"Circle", BS::Circle},
                                                          {"Triangle", BS::Triangle},
                                                          {"Diamond", BS::Diamond},
                                                          {"Ring", BS::Ring}};
  c.Enum("radarCenterShape", &NewradarSystem::radarCenterShape, shapes);
  c.Enum("radarBlip1Shape", &NewradarSystem::radarBlip1Shape, shapes);
  c.Enum("radarBlip2Shape", &NewradarSystem::radarBlip2Shape, shapes);
  c.Enum("radarBlip3Shape", &NewradarSystem::radarBlip3Shape, shapes);
  c.Enum("radarBlip4Shape", &NewradarSystem::radarBlip4Shape, shapes);
});

namespace {

std::shared_ptr<eng::Texture> NewTexture(int width, int height, const char* name) {
  return std::make_shared<eng::Texture>(width, height, eng::PixelFormat::Rgb8, name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Before the first frame

void NewradarSystem::OnFirstFrame() {
  const int screen_width = world().device().screenWidth();
  // Both sides come from the screen's width, which keeps the radar square on any aspect ratio: a
  // width of 1280 with radarSize 0.2 gives 256 x 256. This has to precede setRadarLocation and the
  // ring textures, which read the two sizes.
  _radarWidth = _radarHeight = static_cast<int>(radarSize * static_cast<float>(screen_width));
  setRadarLocation();

  // The 3 x 3 squares, or a shaped blip of the size asked for.
  auto blip = [&](BS shape, int n, eng::Color c, const char* name) {
    // Only the plain 3 x 3 square takes the opaque Rgb8 path. Any other shape or size goes through
    // ShapedBlip, whose Rgba8 texture can leave pixels clear.
    if (shape == BS::Square && n == 3) {
      std::shared_ptr<eng::Texture> t = NewTexture(3, 3, name);
      CreateBlipTexture(*t, c);
      return t;
    }
    return ShapedBlip(shape, n, c, name);
  };
  _radarCenterTexture = blip(radarCenterShape, radarCenterPixels, radarCenterColor, "radar centre");
  _radarBlip1Texture = blip(radarBlip1Shape, radarBlipPixels, radarBlip1Color, "radar blip 1");
  _radarBlip2Texture = blip(radarBlip2Shape, radarBlipPixels, radarBlip2Color, "radar blip 2");
  _radarBlip3Texture = blip(radarBlip3Shape, radarBlipPixels, radarBlip3Color, "radar blip 3");
  _radarBlip4Texture = blip(radarBlip4Shape, radarBlipPixels, radarBlip4Color, "radar blip 4");

  // Textured keeps the designer's texture; the other two types overwrite the field with generated
  // rings. Thin rings need Rgba8 for the clear corners and the alpha of A and B, while the bands
  // are opaque Rgb8 on a black square.
  if (radarType != RT::Textured) {
    if (radarRingStyle == RS::Thin) {
      radarTexture = std::make_shared<eng::Texture>(_radarWidth, _radarHeight, eng::PixelFormat::Rgba8, "radar rings");
      CreateThinRings(*radarTexture, radarBackgroundA, radarBackgroundB);
    } else {
      radarTexture = NewTexture(_radarWidth, _radarHeight, "radar rings");
      CreateRoundTexture(*radarTexture, radarBackgroundA, radarBackgroundB);
    }
  }

  // With several objects under the tag the first one found is the centre for good. With none the
  // reference stays null and drawBlip draws nothing, though the background and the centre mark
  // still appear.
  std::vector<eng::SceneObject*> centres = world().FindAllTagged(radarCenterTag);
  _centerObject = centres.empty() ? nullptr : centres.front();
}

// Finds the radar's centre, not its corner, with y growing downward. The edge positions sit half
// the radar's size in from the border so that it touches the edge: on 1280 x 720 with a 256 pixel
// radar, BottomCenter gives (640, 720 - 128) = (640, 592).
void NewradarSystem::setRadarLocation() {
  const int sw = world().device().screenWidth();
  const int sh = world().device().screenHeight();
  const int w = _radarWidth, h = _radarHeight;
  int x = 0, y = 0;
  switch (radarLocation) {
    case RL::TopLeft:
      x = w / 2, y = h / 2;
      break;
    case RL::TopCenter:
      x = sw / 2, y = h / 2;
      break;
    case RL::TopRight:
      x = sw - w / 2, y = h / 2;
      break;
    case RL::BottomLeft:
      x = w / 2, y = sh - h / 2;
      break;
    case RL::BottomCenter:
      x = sw / 2, y = sh - h / 2;
      break;
    case RL::BottomRight:
      x = sw - w / 2, y = sh - h / 2;
      break;
    case RL::Left:
      x = w / 2, y = sh / 2;
      break;
    case RL::Center:
      x = sw / 2, y = sh / 2;
      break;
    case RL::Right:
      x = sw - w / 2, y = sh / 2;
      break;
    case RL::Custom:
      // The custom centre is taken as it is, with no fitting to the screen, and the early return
      // keeps the assignment below from overwriting it with (0, 0).
      _radarCenter = radarLocationCustom;
      return;
  }
  _radarCenter = {static_cast<float>(x), static_cast<float>(y)};
}

void NewradarSystem::CreateBlipTexture(eng::Texture& tex, eng::Color c) {
  // Nine texels fill exactly a 3 x 3 texture, so the caller must pass one of that size.
  std::vector<eng::Color> pixels(9, c);
  (void)tex.SetTexels(pixels);
  tex.Upload();
}

bool NewradarSystem::InShape(BlipShapes shape, int x, int y, int n) {
  // Pixels off the blip count as outside for every shape, Square included. ShapedBlip relies on
  // this when it asks about neighbours at -1 or n to find the outline along the border.
  if (n <= 0 || x < 0 || y < 0 || x >= n || y >= n) return false;
  // The pixel's centre in -1..1 across the blip, v upward.
  const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(n) * 2 - 1;
  const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(n) * 2 - 1;
  const float r2 = u * u + v * v;
  switch (shape) {
    case BS::Square:
      return true;
    case BS::Circle:
      return r2 <= 1.0f;
    case BS::Triangle:  // point up, base along the bottom row
      // The allowed half-width shrinks from 1 at the bottom (v = -1) to 0 at the top. For n = 3
      // the rows have v = -2/3, 0 and 2/3 and limits of about 0.83, 0.5 and 0.17, so the bottom
      // row is full and the other two keep only their middle pixel. The small tolerance keeps
      // pixels that lie exactly on the slope from being lost to rounding.
      return std::abs(u) <= (1 - v) / 2 + 1e-4f;
    case BS::Diamond:
      return std::abs(u) + std::abs(v) <= 1.0f + 1e-4f;
    case BS::Ring:
      // The hole has a radius of about 0.55 of the blip's half-width, the square root of 0.3.
      return r2 <= 1.0f && r2 >= 0.3f;
  }
  return false;
}

std::shared_ptr<eng::Texture> NewradarSystem::ShapedBlip(BlipShapes shape, int n, eng::Color c, const char* name) {
  auto tex = std::make_shared<eng::Texture>(n, n, eng::PixelFormat::Rgba8, name);
  // Weighted brightness of the blip's colour, which picks a contrasting outline: pure blue (0, 0,
  // 1) gives 0.114 and a light edge, pure green gives 0.587 and a dark one.
  const float light = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  const eng::Color edge = light < 0.5f ? eng::Color(0.95f, 0.95f, 0.95f, 1) : eng::Color(0.05f, 0.05f, 0.05f, 1);
  const eng::Color fill(c.r, c.g, c.b, 1);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      eng::Color pixel(0, 0, 0, 0);
      if (InShape(shape, x, y, n)) {
        // A pixel belongs to the outline when one of its four direct neighbours is outside the
        // shape. The outline is cut from the shape rather than added around it, so small blips
        // show little of their own colour: a 3 x 3 circle keeps only its centre pixel.
        const bool outline = shape != BS::Square && (!InShape(shape, x - 1, y, n) || !InShape(shape, x + 1, y, n) ||
                                                     !InShape(shape, x, y - 1, n) || !InShape(shape, x, y + 1, n));
        pixel = outline ? edge : fill;
      }
      (void)tex->SetTexel(x, y, pixel);
    }
  }
  tex->Upload();
  return tex;
}

void NewradarSystem::CreateThinRings(eng::Texture& tex, eng::Color a, eng::Color b) const {
  const int w = _radarWidth;
  const float radius = static_cast<float>(w) / 2;
  const float half_line = static_cast<float>(radarRingPixels) / 2;
  for (int y = 0; y < w; ++y) {
    for (int x = 0; x < w; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - radius, dy = static_cast<float>(y) + 0.5f - radius;
      const float d = std::sqrt(dx * dx + dy * dy);
      eng::Color pixel(0, 0, 0, 0);
      if (d <= radius) {
        pixel = b;
        for (int k = 1; k <= 4; ++k) {
          // The outermost ring is pulled in by half a line so that its full width stays within the
          // disc. For a 100 pixel radar with 2 pixel rings the lines are centred at 12.5, 25, 37.5
          // and 49, and the last covers 48 to 50.
          const float ring = k == 4 ? radius - half_line : radius * static_cast<float>(k) / 4;
          if (std::abs(d - ring) <= half_line) pixel = a;
        }
      }
      (void)tex.SetTexel(x, y, pixel);
    }
  }
  tex.Upload();
}

void NewradarSystem::CreateRoundTexture(eng::Texture& tex, eng::Color a, eng::Color b) {
  const int w = _radarWidth, h = _radarHeight;
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x) (void)tex.SetTexel(x, y, eng::Color::Black());
  // Integer division sets the band width, so the disc can fall short of the texture's edge: a
  // width of 100 gives bands of 12 and an outer radius of 48, leaving a black margin.
  const int s = w / 8;
  // Goes from the largest disc to the smallest, because each one paints over the middle of the one
  // before and leaves only a band of it visible. Reversing the order would leave a single disc in
  // colour A.
  for (int k = 4; k >= 1; --k) DrawFilledCircle(tex, w / 2, h / 2, k * s, k % 2 == 0 ? a : b);
  tex.Upload();
}

void NewradarSystem::DrawFilledCircle(eng::Texture& tex, int cx, int cy, int r, eng::Color c) {
  for (int x = -r; x < r; ++x) {
    // Half the height of the column at x, rounded down. With r = 2 the columns from -2 to 1 hold
    // 0, 2, 4 and 2 pixels.
    const int h = static_cast<int>(std::sqrt(static_cast<float>(r * r - x * x)));
    for (int y = -h; y < h; ++y) (void)tex.SetTexel(cx + x, cy + y, c);
  }
}

// Converts the radar's half-width, less one pixel of margin, into world units: 256 pixels at zoom
// 0.6 give 127 / 0.6, about 211.7 units. Raising the zoom therefore shortens the range.
double NewradarSystem::Range() const { return (_radarWidth - 2) * 0.5 / static_cast<double>(radarZoom); }

// Any number outside 1 to 4 yields the centre mark's texture. The pointers are null until
// OnFirstFrame has run.
const std::shared_ptr<eng::Texture>& NewradarSystem::blipTexture(int group) const {
  switch (group) {
    case 1:
      return _radarBlip1Texture;
    case 2:
      return _radarBlip2Texture;
    case 3:
      return _radarBlip3Texture;
    case 4:
      return _radarBlip4Texture;
    default:
      return _radarCenterTexture;
  }
}

// ---------------------------------------------------------------------------
// GUI pass

void NewradarSystem::OnGuiPass() {
  // Halved as integers, just as in setRadarLocation, so a radar placed top left starts exactly at
  // pixel 0 even when its size is odd.
  const float half_w = static_cast<float>(_radarWidth / 2), half_h = static_cast<float>(_radarHeight / 2);
  if (radarType != RT::Transparent)
    eng::Gui::DrawTexture({_radarCenter.x - half_w, _radarCenter.y - half_h, static_cast<float>(_radarWidth),
                           static_cast<float>(_radarHeight)},
                          radarTexture);

  // The tags and textures are held by reference, so rebuilding this table in each pass copies no
  // strings or shared pointers.
  const struct {
    bool active;
    const std::string& tag;
    const std::shared_ptr<eng::Texture>& texture;
  } groups[] = {{radarBlip1Active, radarBlip1Tag, _radarBlip1Texture},
                {radarBlip2Active, radarBlip2Tag, _radarBlip2Texture},
                {radarBlip3Active, radarBlip3Tag, _radarBlip3Texture},
                {radarBlip4Active, radarBlip4Tag, _radarBlip4Texture}};
  for (const auto& group : groups) {
    if (!group.active) continue;
    // If the centre object carries a watched tag too, it gets a blip of its own in the middle of
    // the radar.
    for (eng::SceneObject* go : world().FindAllTagged(group.tag)) drawBlip(*go, group.texture);
  }

  // Comes last so that the mark lies over blips near the middle.
  if (radarCenterActive) {
    const float n = static_cast<float>(_radarCenterTexture->width());
    eng::Gui::DrawTexture({_radarCenter.x - n / 2, _radarCenter.y - n / 2, n, n}, _radarCenterTexture);
  }
}

void NewradarSystem::drawBlip(eng::SceneObject& go, const std::shared_ptr<eng::Texture>& blipTexture) {
  eng::SceneObject* centre = _centerObject.Get();
  if (!centre || centre->IsDestroyed()) return;
  const eng::Vec3 p = centre->transform().position();
  const eng::Vec3 q = go.transform().position();
  const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  // An object 200 units above and 100 to the side is about 224 away, so at a range of 211.7 it is
  // dropped, although its blip would sit only 60 pixels from the centre at zoom 0.6.
  if (std::sqrt(dx * dx + dy * dy + dz * dz) > Range()) return;
  const float n = static_cast<float>(blipTexture->width());
  // The opposite signs turn world axes into screen axes, since y grows downward here. At zoom 0.6
  // an object 100 units along +x and 50 along +z lands 60 pixels right of and 30 above the centre.
  // Subtracting n / 2 centres the blip on that point.
  eng::Gui::DrawTexture(
      {_radarCenter.x - (p.x - q.x) * radarZoom - n / 2, _radarCenter.y + (p.z - q.z) * radarZoom - n / 2, n, n},
      blipTexture);
}

}  // namespace game
