// The radar: its size, centre and range on real screen sizes, the ring
// texture pixel by pixel, where blips land and which are in range (height
// counts only toward the range), the background kinds, and a centre object
// that is missing or destroyed.
#include <cmath>

#include "game/overlays/newradar_system.h"
#include "support/overlay_world.h"

namespace {

using game::NewradarSystem;
using RL = NewradarSystem::RadarLocations;
using RT = NewradarSystem::RadarTypes;

// Draws the radar in a small test world, then reads back its fields, its texture pixels and the
// rectangles it drew. Make builds the scene in a fixed order: screen size, centre object, radar,
// the test's own settings, then one frame, in which the radar settles its size, centre, textures
// and centre object. Blips are worked out anew in each pass, so a test that adds or changes
// objects runs another frame before it looks. The parameterized suites run one body over a table
// of cases, using the cat and radar pointers that Make fills in.
class RadarTest : public test_support::OverlayWorld {
 protected:
  // A radar on a `width` x `height` screen centred on an object tagged
  // "Player" at `cat_at`; `setup` sets designer fields before its first frame.
  NewradarSystem* Make(int width, int height, eng::Vec3 cat_at = {0, 0, 0},
                       const std::function<void(NewradarSystem&)>& setup = {}) {
    // The screen size must be in place before the radar's first frame, because the radar takes its
    // width and centre from it once and keeps them.
    world.device().SetScreenSize(width, height);
    cat = world.CreateObject("Cat");
    cat->tag = "Player";
    cat->transform().SetPosition(cat_at);
    radar = world.CreateObject("Radar")->Attach<NewradarSystem>();
    radar->radarCenterTag = "Player";
    radar->radarBlip1Active = true;
    radar->radarBlip1Tag = "Gray";
    if (setup) setup(*radar);
    // This frame starts the radar and draws it once, so the background can be read right after
    // Make, but a Rat made later needs one more frame to show.
    Frames(1);
    return radar;
  }
  eng::SceneObject* Rat(eng::Vec3 at, const std::string& tag = "Gray") {
    eng::SceneObject* o = world.CreateObject("Rat");
    o->tag = tag;
    o->transform().SetPosition(at);
    return o;
  }
  // Tests expect exact counts after several frames, so these have to be the latest frame's
  // rectangles, not a growing list. Group 0 is the centre mark; the groups from 1 up are the
  // tagged objects.
  std::vector<eng::Rect> Blips(int group) { return DrawsOf(radar->blipTexture(group)); }

  eng::SceneObject* cat = nullptr;
  NewradarSystem* radar = nullptr;
};

// ---------------------------------------------------------------------------
// Size, centre and range

TEST_F(RadarTest, OnA1920By1080ScreenWithTheDefaults) {
  Make(1920, 1080);
  EXPECT_EQ(radar->radarWidth(), 384);
  // The range is (width - 2) * 0.5 / zoom. With the default zoom of 0.6 that is 382 * 0.5 = 191,
  // and 191 / 0.6 = 318.33.
  EXPECT_NEAR(radar->Range(), 318.33, 0.005);
  // The default place is the middle of the bottom edge: x = 1920 / 2 = 960 and y = 1080 - 384 / 2
  // = 888, with y counted down from the top.
  EXPECT_EQ(radar->radarCenter(), eng::Vec2(960, 888));
  EXPECT_EQ(DrawsOf(radar->radarTexture), (std::vector<eng::Rect>{{768, 696, 384, 384}})) << "touching the bottom edge";
}

struct LocationCase {
  RL location;
  eng::Vec2 centre;
};
class LocationTest : public RadarTest, public testing::WithParamInterface<LocationCase> {};

TEST_P(LocationTest, TheSquareTouchesTheEdgesItsLocationNames) {
  const LocationCase& c = GetParam();
  // 1366 x 768: W = 273, halves truncate to 136.
  Make(1366, 768, {0, 0, 0}, [&](NewradarSystem& r) { r.radarLocation = c.location; });
  EXPECT_EQ(radar->radarCenter(), c.centre);
}

// With 136 as half the width, the near edges give 136, the far ones 1366 - 136 = 1230 and 768 -
// 136 = 632, and the middles 683 and 384.
INSTANTIATE_TEST_SUITE_P(Locations, LocationTest,
                         testing::Values(LocationCase{RL::TopLeft, {136, 136}}, LocationCase{RL::TopCenter, {683, 136}},
                                         LocationCase{RL::TopRight, {1230, 136}},
                                         LocationCase{RL::BottomLeft, {136, 632}},
                                         LocationCase{RL::BottomCenter, {683, 632}},
                                         LocationCase{RL::BottomRight, {1230, 632}}, LocationCase{RL::Left, {136, 384}},
                                         LocationCase{RL::Center, {683, 384}}, LocationCase{RL::Right, {1230, 384}}));

TEST_F(RadarTest, ACustomCentreIsTakenAsStored) {
  Make(1366, 768, {0, 0, 0}, [](NewradarSystem& r) {
    r.radarLocation = RL::Custom;
    r.radarLocationCustom = {101.5f, 77.25f};
  });
  EXPECT_EQ(radar->radarCenter(), eng::Vec2(101.5f, 77.25f));
  // The stored fractions survive and nothing is clamped to the screen: the left side is at 101.5 -
  // 136 = -34.5.
  EXPECT_EQ(DrawsOf(radar->radarTexture), (std::vector<eng::Rect>{{101.5f - 136, 77.25f - 136, 273, 273}}));
}

TEST_F(RadarTest, SizeAndCentreAreFixedBeforeTheFirstFrame) {
  Make(1920, 1080);
  world.device().SetScreenSize(1280, 720);
  // Read again, the new values would give a width of 1280 * 0.5 = 640, so an unchanged 384 shows
  // that neither is looked at after the first frame.
  radar->radarSize = 0.5f;
  Frames(1);
  EXPECT_EQ(radar->radarWidth(), 384);
  EXPECT_EQ(radar->radarCenter(), eng::Vec2(960, 888));
}

// ---------------------------------------------------------------------------
// Textures

TEST_F(RadarTest, TheRingsOf1920FromTheCentreOutward) {
  Make(1920, 1080);
  const eng::Texture& rings = *radar->radarTexture;
  EXPECT_EQ(rings.width(), 384);
  EXPECT_EQ(rings.format(), eng::PixelFormat::Rgb8);
  const eng::Color yellow{1, 1, 0, 1}, cyan{0, 1, 1, 1}, black{0, 0, 0, 1};
  // Along the centre row: the inner disc of cyan to 48, yellow to 96, cyan to 144, yellow to 192.
  struct Probe {
    int dx;
    eng::Color colour;
  } probes[] = {{0, cyan},     {47, cyan},    {48, yellow}, {95, yellow},  {96, cyan},     {143, cyan},
                {144, yellow}, {191, yellow}, {-47, cyan},  {-48, yellow}, {-191, yellow}, {-192, black}};
  // Each ring is 384 / 8 = 48 wide. A disc of radius r lights columns -r + 1 to r - 1 of this row:
  // at -r its height is zero, and +r is not visited. So 48 and -48 both show the next ring, and
  // -192, which is column 0, stays black.
  for (const Probe& p : probes) EXPECT_EQ(rings.Texel(192 + p.dx, 192), p.colour) << "dx " << p.dx;
  for (auto [x, y] : {std::pair{0, 0}, {383, 0}, {0, 383}, {383, 383}}) EXPECT_EQ(rings.Texel(x, y), black);
  // The upload may be done already or still be waiting, so the two are added; the sum is 1 only if
  // the texture was applied a single time.
  EXPECT_EQ(rings.uploadCount() + (rings.uploadPending() ? 1 : 0), 1) << "applied once";
  EXPECT_FALSE(rings.hasUnappliedChanges());
}

TEST_F(RadarTest, On1366TheLastColumnStaysBlack) {
  Make(1366, 768);
  const eng::Texture& rings = *radar->radarTexture;
  ASSERT_EQ(rings.width(), 273);
  // The ring step is 273 / 8 = 34 after truncation, so the outer radius is 4 * 34 = 136 and the
  // last lit column is 136 + 135 = 271. No disc reaches column 272.
  for (int y = 0; y < 273; ++y) ASSERT_EQ(rings.Texel(272, y), eng::Color::Black()) << "row " << y;
  EXPECT_EQ(rings.Texel(271, 136), (eng::Color{1, 1, 0, 1}));
  EXPECT_EQ(rings.Texel(1, 136), (eng::Color{1, 1, 0, 1})) << "s = 34, outer radius 136 about 136";
  EXPECT_EQ(rings.Texel(0, 136), eng::Color::Black());
}

TEST_F(RadarTest, BlipTexturesAreThreeByThreeOfTheirSaturatedColour) {
  Make(1280, 720);
  const eng::Color expected[] = {{1, 1, 1, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}, {1, 0, 1, 1}};
  for (int g = 0; g <= 4; ++g) {
    const eng::Texture& t = *radar->blipTexture(g);
    EXPECT_EQ(t.width(), 3);
    EXPECT_EQ(t.height(), 3);
    for (const eng::Color& c : t.Texels()) EXPECT_EQ(c, expected[g]) << "group " << g;
  }
}

TEST_F(RadarTest, FilledCircleCoversItsColumnsAndRows) {
  eng::Texture t(10, 10, eng::PixelFormat::Rgb8);
  // The half height h is the root of r * r - x * x cut to a whole number: for x = -1 the root of 3
  // is 1.73, so h = 1 and rows 4 and 5 are lit. Column 3 has h = 0 and lights nothing.
  NewradarSystem::DrawFilledCircle(t, 5, 5, 2, eng::Color::White());
  // Columns 3..6; per column 2h rows from 5 - h: h = 0, 1, 2, 1 for x = -2, -1, 0, 1.
  std::vector<std::pair<int, int>> lit;
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
      if (t.Texel(x, y) == eng::Color::White()) lit.push_back({x, y});
  EXPECT_EQ(lit, (std::vector<std::pair<int, int>>{{4, 4}, {4, 5}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {6, 4}, {6, 5}}));
}

// One radar type with or without a designer's texture. The two results are kept apart because a
// Transparent radar still generates its rings but does not draw them.
struct BackgroundCase {
  const char* name;
  RT type;
  bool designer_texture;
  bool drawn;      // the background is drawn
  bool generated;  // radarTexture is the generated rings
};
class BackgroundTest : public RadarTest, public testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, EachTypeDrawsItsBackgroundAndBlipsStillShow) {
  const BackgroundCase& c = GetParam();
  auto designer = c.designer_texture ? Picture(64, 64, "designer") : nullptr;
  Make(1280, 720, {0, 0, 0}, [&](NewradarSystem& r) {
    r.radarType = c.type;
    r.radarTexture = designer;
    r.radarCenterActive = true;
  });
  Rat({10, 0, 0});
  Frames(1);
  if (c.generated) {
    ASSERT_NE(radar->radarTexture, nullptr);
    EXPECT_NE(radar->radarTexture, designer);
    EXPECT_EQ(radar->radarTexture->width(), 256);
  } else {
    EXPECT_EQ(radar->radarTexture, designer);
  }
  // The pointer is tested first because a Textured radar without a picture keeps a null texture,
  // and then there are no draws to look up.
  EXPECT_EQ(radar->radarTexture && !DrawsOf(radar->radarTexture).empty(), c.drawn);
  EXPECT_EQ(Blips(1).size(), 1u);
  EXPECT_EQ(Blips(0).size(), 1u) << "centre mark";
}

INSTANTIATE_TEST_SUITE_P(Types, BackgroundTest,
                         testing::Values(BackgroundCase{"Round", RT::Round, true, true, true},
                                         BackgroundCase{"Transparent", RT::Transparent, true, false, true},
                                         BackgroundCase{"Textured", RT::Textured, true, true, false},
                                         BackgroundCase{"TexturedWithoutTexture", RT::Textured, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Blips

TEST_F(RadarTest, ABlipSitsAtItsHorizontalOffsetWithZUpward) {
  Make(1920, 1080, {5, 0, 5});
  // Taken from the cat at (5, 0, 5). Screen y grows downward, so the distance ahead is subtracted:
  // the blip's corner is at x = 960 + 6 - 1.5 = 964.5 and y = 888 - 12 - 1.5 = 874.5.
  Rat({15, 0, 25});  // 10 right, 20 ahead
  Frames(1);
  ASSERT_EQ(Blips(1).size(), 1u);
  EXPECT_NEAR(Blips(1)[0].x, 960 + 10 * 0.6f - 1.5f, 1e-3f);
  EXPECT_NEAR(Blips(1)[0].y, 888 - 20 * 0.6f - 1.5f, 1e-3f);
  EXPECT_EQ(Blips(1)[0].width, 3);
}

struct RangeCase {
  const char* name;
  eng::Vec3 offset;
  bool drawn;
};
class RangeTest : public RadarTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, TheRangeIsMeasuredInThreeDimensions) {
  const RangeCase& c = GetParam();
  // 1920 wide, zoom 1: range (384 - 2) * 0.5 / 1 = 191 exactly.
  Make(1920, 1080, {0, 0, 0}, [](NewradarSystem& r) { r.radarZoom = 1; });
  ASSERT_EQ(radar->Range(), 191.0);
  Rat(c.offset);
  Frames(1);
  ASSERT_EQ(Blips(1).size(), c.drawn ? 1u : 0u);
  if (c.drawn) {
    // Height never moves the blip.
    EXPECT_NEAR(Blips(1)[0].x, 960 + c.offset.x - 1.5f, 1e-3f);
    EXPECT_NEAR(Blips(1)[0].y, 888 - c.offset.z - 1.5f, 1e-3f);
  }
}

// The limit is inclusive: 191 is drawn and 191.01 is not. For the cases with height, (150, 150, 0)
// is about 212 away and (100, 100, 100) about 173.
INSTANTIATE_TEST_SUITE_P(Ranges, RangeTest,
                         testing::Values(RangeCase{"AtTheCentre", {0, 0, 0}, true},
                                         RangeCase{"ExactlyAtTheRange", {191, 0, 0}, true},
                                         RangeCase{"JustBeyond", {0, 0, -191.01f}, false},
                                         RangeCase{"TenAboveIsAtTheCentre", {0, 10, 0}, true},
                                         // 150 across is in range on its own; 150 up takes it out.
                                         RangeCase{"HeightTakesItOut", {150, 150, 0}, false},
                                         RangeCase{"DiagonalInside", {100, 100, 100}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadarTest, GroupsDrawInOrderWithTheirOwnTexturesAndFlagsTakeEffectAtOnce) {
  Make(1280, 720, {0, 0, 0}, [](NewradarSystem& r) {
    r.radarBlip2Active = true;
    r.radarBlip2Tag = "Dog";
    // Group 3 gets a tag while its flag stays off, so its missing blip is due to the flag and not
    // to a tag that matches nothing.
    r.radarBlip3Tag = "Man";
  });
  Rat({1, 0, 0});
  Rat({2, 0, 0}, "Dog");
  Rat({3, 0, 0}, "Man");
  Frames(1);
  EXPECT_EQ(Blips(1).size(), 1u);
  EXPECT_EQ(Blips(2).size(), 1u);
  EXPECT_EQ(Blips(3).size(), 0u) << "group 3 is off";
  radar->radarBlip3Active = true;
  // Tags, flags and zoom are read in each pass, unlike the size and centre. Groups 1 and 2 now
  // watch the same tag, and group 1 still gets its blip.
  radar->radarBlip1Tag = "Dog";
  radar->radarZoom = 1;
  Frames(1);
  EXPECT_EQ(Blips(1).size(), 1u);
  EXPECT_NEAR(Blips(1)[0].x, 640 + 2 - 1.5f, 1e-3f) << "group 1 now follows the dogs, at the new zoom";
  EXPECT_EQ(Blips(3).size(), 1u);
}

TEST_F(RadarTest, TheCentreObjectShowsAtTheCentreWhenItCarriesAWatchedTag) {
  // The cat is both the centre and a match for group 1, and it is not left out of the group. Its
  // offset is zero, so the blip is centred on (640, 592), where 592 = 720 - 256 / 2.
  Make(1280, 720, {4, 0, 4}, [](NewradarSystem& r) { r.radarBlip1Tag = "Player"; });
  ASSERT_EQ(Blips(1).size(), 1u);
  EXPECT_EQ(Blips(1)[0], (eng::Rect{640 - 1.5f, 592 - 1.5f, 3, 3}));
}

TEST_F(RadarTest, WithoutACentreObjectNoBlipsButBackgroundAndMark) {
  Make(1280, 720, {0, 0, 0}, [](NewradarSystem& r) {
    r.radarCenterTag = "Nobody";
    r.radarCenterActive = true;
  });
  Rat({1, 0, 1});
  Frames(1);
  EXPECT_EQ(radar->centerObject(), nullptr);
  EXPECT_TRUE(Blips(1).empty());
  EXPECT_EQ(DrawsOf(radar->radarTexture).size(), 1u);
  EXPECT_EQ(Blips(0).size(), 1u);
  // A centre object that turns up later is not taken.
  eng::SceneObject* late = world.CreateObject("Late");
  late->tag = "Nobody";
  Frames(1);
  EXPECT_TRUE(Blips(1).empty());
}

TEST_F(RadarTest, BlipsStopWhenTheCentreObjectIsDestroyed) {
  Make(1280, 720);
  Rat({1, 0, 1});
  Frames(1);
  EXPECT_EQ(Blips(1).size(), 1u);
  world.Destroy(cat);
  Frames(2);
  EXPECT_TRUE(Blips(1).empty());
  EXPECT_EQ(DrawsOf(radar->radarTexture).size(), 1u);
}

TEST_F(RadarTest, ObjectsThatComeGoOrChangeTagShowInTheNextPass) {
  Make(1280, 720);
  eng::SceneObject* rat = Rat({1, 0, 1});
  Frames(1);
  EXPECT_EQ(Blips(1).size(), 1u);
  rat->tag = "Brown";
  Frames(1);
  EXPECT_TRUE(Blips(1).empty());
  // The tag is put back before the object is switched off, so the empty result that follows comes
  // from the inactive state alone.
  rat->tag = "Gray";
  rat->SetActiveOwn(false);
  Frames(1);
  EXPECT_TRUE(Blips(1).empty());
  rat->SetActiveOwn(true);
  Rat({2, 0, 2});
  Frames(1);
  EXPECT_EQ(Blips(1).size(), 2u);
}

// ---------------------------------------------------------------------------
// Shaped blips and thin rings: each group's blip has a shape of its own, so
// the rats' colours are told apart without colour vision

namespace shaped {

using BS = NewradarSystem::BlipShapes;

// Which pixels of a 7 x 7 blip (rows from the top, as a player sees them)
// the shape covers: '#' inside, '.' clear.
struct ShapeCase {
  const char* name;
  BS shape;
  const char* rows[7];
};

class BlipShapeTest : public RadarTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(BlipShapeTest, SevenPixelBlipsCoverTheirShape) {
  const ShapeCase& c = GetParam();
  Make(1280, 720, {0, 0, 0}, [&](NewradarSystem& r) {
    r.radarBlipPixels = 7;
    r.radarBlip1Shape = c.shape;
    r.radarBlip1Color = {0.5f, 0.5f, 0.5f, 1};
  });
  const std::shared_ptr<eng::Texture>& t = radar->blipTexture(1);
  ASSERT_EQ(t->width(), 7);
  ASSERT_EQ(t->height(), 7);
  for (int row = 0; row < 7; ++row) {
    std::string seen;
    // Texture row 0 is the bottom of the picture, so row 0 of the table is read at y = 6. Only
    // alpha is compared, so outline and fill pixels both count as inside.
    for (int x = 0; x < 7; ++x) seen += t->Texel(x, 6 - row).a > 0.5f ? '#' : '.';
    EXPECT_EQ(seen, c.rows[row]) << "row " << row << " from the top";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BlipShapeTest,
    testing::Values(
        ShapeCase{"Square", BS::Square, {"#######", "#######", "#######", "#######", "#######", "#######", "#######"}},
        ShapeCase{"Circle", BS::Circle, {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."}},
        ShapeCase{
            "Triangle", BS::Triangle, {"...#...", "...#...", "..###..", "..###..", ".#####.", ".#####.", "#######"}},
        ShapeCase{
            "Diamond", BS::Diamond, {"...#...", "..###..", ".#####.", "#######", ".#####.", "..###..", "...#..."}},
        ShapeCase{"Ring", BS::Ring, {"..###..", ".#####.", "##...##", "##...##", "##...##", ".#####.", "..###.."}}),
    [](const auto& info) { return std::string(info.param.name); });

// A shaped blip is its colour inside a one-pixel outline that stands out
// from it: light around a dark blip, dark around a light one.
TEST_F(RadarTest, AShapedBlipHasAnOutlineThatStandsOutFromItsColour) {
  Make(1280, 720, {0, 0, 0}, [](NewradarSystem& r) {
    r.radarBlipPixels = 7;
    r.radarBlip1Shape = BS::Diamond;
    r.radarBlip1Color = {0.05f, 0.05f, 0.05f, 1};
    r.radarBlip2Active = true;
    r.radarBlip2Tag = "White";
    r.radarBlip2Shape = BS::Circle;
    r.radarBlip2Color = {1, 1, 1, 1};
  });
  const eng::Color dark_middle = radar->blipTexture(1)->Texel(3, 3);
  // (3, 6) is the diamond's top tip, and (3, 0), used for the circle, is the middle of its bottom
  // row. Both are outermost covered pixels, where the outline runs.
  const eng::Color dark_edge = radar->blipTexture(1)->Texel(3, 6);
  EXPECT_NEAR(dark_middle.r, 0.05f, 0.01f);
  EXPECT_GT(dark_edge.r, 0.9f) << "a light outline round a black blip";
  EXPECT_LT(radar->blipTexture(2)->Texel(3, 0).r, 0.1f) << "a dark outline round a white blip";
  EXPECT_NEAR(radar->blipTexture(2)->Texel(3, 3).r, 1, 0.01f);
}

// A blip n pixels wide is drawn n x n about its place; so is the centre mark.
TEST_F(RadarTest, LargerBlipsAndTheCentreMarkAreDrawnCentredOnTheirPlace) {
  Make(1920, 1080, {0, 0, 0}, [](NewradarSystem& r) {
    r.radarBlipPixels = 7;
    r.radarBlip1Shape = BS::Circle;
    r.radarCenterActive = true;
    r.radarCenterPixels = 11;
    r.radarCenterShape = BS::Ring;
  });
  Rat({10, 0, 20});
  Frames(1);
  // The centre (960, 888), zoom 0.6: 10 units right is 6 pixels right, 20 units north 12 pixels up.
  EXPECT_EQ(Blips(1), (std::vector<eng::Rect>{{966 - 3.5f, 876 - 3.5f, 7, 7}}));
  EXPECT_EQ(Blips(0), (std::vector<eng::Rect>{{960 - 5.5f, 888 - 5.5f, 11, 11}}));
}

// Thin rings: a translucent disc of B with rings of A a few pixels wide at a
// quarter, half, three quarters of the radius and at the edge; clear outside.
TEST_F(RadarTest, ThinRingsAreATranslucentDiscWithRingsAndClearCorners) {
  const eng::Color ring{0.9f, 0.9f, 1, 0.4f}, disc{0.05f, 0.05f, 0.1f, 0.5f};
  // The radar is 1600 * 0.2 = 320 wide, so the radius is 160 and the rings fall on whole pixels:
  // 40, 80, 120 and 160.
  Make(1600, 720, {0, 0, 0}, [&](NewradarSystem& r) {
    r.radarRingStyle = NewradarSystem::RingStyles::Thin;
    r.radarRingPixels = 2;
    r.radarBackgroundA = ring;
    r.radarBackgroundB = disc;
  });
  ASSERT_EQ(radar->radarWidth(), 320);
  const eng::Texture& t = *radar->radarTexture;
  // Green is not compared: red and alpha already tell ring from disc, 0.9 against 0.05 and 0.4
  // against 0.5. The tolerance is wider than one step of an 8-bit channel, about 0.004.
  auto near = [](const eng::Color& a, const eng::Color& b) {
    return std::abs(a.r - b.r) < 0.01f && std::abs(a.b - b.b) < 0.01f && std::abs(a.a - b.a) < 0.01f;
  };
  EXPECT_TRUE(near(t.Texel(160, 160), disc)) << "the middle";
  EXPECT_TRUE(near(t.Texel(160 + 40, 160), ring)) << "a quarter of the radius out";
  EXPECT_TRUE(near(t.Texel(160 + 60, 160), disc)) << "between the rings";
  EXPECT_TRUE(near(t.Texel(160 + 80, 160), ring)) << "half the radius out";
  EXPECT_TRUE(near(t.Texel(319, 160), ring)) << "the edge";
  // A corner is about 226 pixels from the centre, outside the radius of 160.
  EXPECT_EQ(t.Texel(0, 0).a, 0) << "the corners are clear";
  EXPECT_EQ(t.Texel(319, 319).a, 0);
}

}  // namespace shaped

}  // namespace
