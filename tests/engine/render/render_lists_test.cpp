// The renderer's own lists of what it draws, lights and looks through: they
// follow the components' switching on and off, removal, copies and scene
// loads (a stale entry would be a use-after-free that AddressSanitizer
// stops), and the never-moving pieces it merges follow them too. All
// headless: the lists are the renderer's, whether or not a window draws.
#include <algorithm>

#include "core/object_access.h"
#include "render_fixture.h"

using eng::MeshView;
using eng::RenderService;
using eng::Vec3;

namespace {

// The position is local, so under a parent it adds to the parent's own: a piece given z 3 below an
// object at z 7 stands at z 10. The world owns what is made here, so the returned pointer is good
// only until the piece or its object is destroyed.
MeshView* Piece(eng::World& world, const std::string& name, Vec3 at, eng::SceneObject* parent = nullptr) {
  auto* o = world.CreateObject(name, parent);
  o->transform().localPosition = at;
  return o->Attach<MeshView>();
}

// The members' order matters: the renderer reference is taken from the world, so the world has to
// be declared first. Taking it here also means the renderer exists before the first object does,
// so in these tests its lists must follow components as they switch on. Gathering what was on
// already is tested separately, with a renderer made late.
struct ListsTest : ::testing::Test {
  eng::World world;
  RenderService& renderer = world.GetService<RenderService>();
  eng::Camera* camera = nullptr;

  // The camera stays where it is created, and the tests place pieces along positive z, so a larger
  // z means further away and later in the draw list.
  void SetUp() override {
    auto* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->Attach<eng::Camera>();
  }

  // What the camera draws, by name, nearest first (every entry is touched: a
  // stale one is caught here).
  std::vector<std::string> Drawn() {
    std::vector<std::string> out;
    for (const eng::DrawItem& d : renderer.BuildDrawList(*camera)) out.push_back(d.renderer->sceneObject()->name);
    return out;
  }
  // Compares addresses and reads nothing through v, so it can be asked about a drawer that has
  // been destroyed.
  bool Listed(const MeshView* v) const {
    return std::find(renderer.drawers().begin(), renderer.drawers().end(), v) != renderer.drawers().end();
  }
};

}  // namespace

// The pieces stand at z 5, 6, 7 and 10, so the expected order is a, b, c, child whatever order
// they were switched on in.
TEST_F(ListsTest, SwitchedOffDeactivatedAndRemovedDrawersAreNotDrawn) {
  MeshView* a = Piece(world, "a", {0, 0, 5});
  MeshView* b = Piece(world, "b", {0, 0, 6});
  MeshView* c = Piece(world, "c", {0, 0, 7});
  MeshView* child = Piece(world, "child", {0, 0, 3}, c->sceneObject());  // at z 10
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"a", "b", "c", "child"}));
  // The draw list and the renderer's own list are checked apart: a draw list that skipped
  // switched-off pieces would look right even if the renderer still held them.
  EXPECT_EQ(renderer.drawers().size(), 4u);

  // Each case undoes its own change, so the next one starts from all four pieces again.
  struct Case {
    const char* what;
    std::function<void()> off, on;
    // Names expected while the change holds, nearest first. The size is also the expected length
    // of the renderer's list.
    std::vector<std::string> while_off;
  };
  // Three ways to go dark: the component's own switch, its object's, and its parent's. The last
  // takes two pieces away, since c carries child, and leaves a and b.
  const Case cases[] = {
      {"switched off", [&] { a->SetEnabled(false); }, [&] { a->SetEnabled(true); }, {"b", "c", "child"}},
      {"object deactivated",
       [&] { b->sceneObject()->SetActiveOwn(false); },
       [&] { b->sceneObject()->SetActiveOwn(true); },
       {"a", "c", "child"}},
      {"parent deactivated",
       [&] { c->sceneObject()->SetActiveOwn(false); },
       [&] { c->sceneObject()->SetActiveOwn(true); },
       {"a", "b"}},
  };
  for (const Case& k : cases) {
    k.off();
    EXPECT_EQ(Drawn(), k.while_off) << k.what;
    EXPECT_EQ(renderer.drawers().size(), k.while_off.size()) << k.what << ": only what is switched on is listed";
    k.on();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"a", "b", "c", "child"})) << k.what << ", then back on";
  }

  // Removed: the component alone (at the end of the frame), an object with its child at once.
  world.Destroy(a);
  // Destroy only takes effect with the frame, so the frame has to run before the lists are looked
  // at.
  world.Frame(1.0f / 60);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"b", "c", "child"}));
  EXPECT_FALSE(Listed(a));
  // No frame is run after this one: c and its child must have left the list by the time the call
  // returns, taking it from three entries to one.
  world.DestroyAtOnce(c->sceneObject());
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"b"}));
  EXPECT_EQ(renderer.drawers(), (std::vector<MeshView*>{b}));
  EXPECT_FALSE(Listed(child));
}

// Copies keep their original's name, so the expected lists show the same name twice, and distance
// tells which entry is which.
TEST_F(ListsTest, ACopyIsDrawnAsItsOriginalIsAndATemplateIsNot) {
  MeshView* shown = Piece(world, "shown", {0, 0, 5});
  MeshView* hidden = Piece(world, "hidden", {0, 0, 6});
  hidden->SetEnabled(false);
  // At z 8 the copy stands behind its original at z 5 and in front of the hidden copy at z 9.
  auto* shown_copy = world.Copy(shown->sceneObject(), {1, 0, 8}, {1, 0, 0, 0})->Get<MeshView>();
  auto* hidden_copy = world.Copy(hidden->sceneObject(), {0, 0, 9}, {1, 0, 0, 0})->Get<MeshView>();
  EXPECT_TRUE(Listed(shown_copy));
  EXPECT_FALSE(Listed(hidden_copy)) << "a copy of a switched-off drawer is off too";
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"shown", "shown"}));
  hidden_copy->SetEnabled(true);
  // A single "hidden" appears: switching the copy on must not switch on the original it came from.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"shown", "shown", "hidden"}));

  // A template is never switched on; its copies are.
  auto* tpl = world.CreateObject("Lamp");
  // Marked before the drawer is attached, so the drawer arrives on an object that is a template
  // already and must stay unlisted.
  eng::SceneObjectAccess::MarkTemplate(*tpl);
  tpl->Attach<MeshView>();
  // Three are on: shown, its copy, and the hidden piece's copy.
  EXPECT_EQ(renderer.drawers().size(), 3u);
  // At z 4 the copy is nearer than the piece at z 5, so it has to come first in the draw list.
  world.Copy(tpl, {0, 0, 4}, {1, 0, 0, 0});
  EXPECT_EQ(Drawn().front(), "Lamp");
  EXPECT_EQ(renderer.drawers().size(), 4u);
}

TEST(RenderLists, ASceneUnloadLeavesOnlyWhatIsKeptAndNoStaleEntry) {
  eng::World world;
  auto& renderer = world.GetService<RenderService>();
  ASSERT_EQ(world.SetBuildList({{0, "street", ""}, {1, "park", ""}}), "");
  // Builds either scene in code instead of reading a file. The scene's name goes into the object
  // names and chooses the fog, so a leftover from the street can be told from the park's own.
  world.SetSceneFileLoader([](eng::World& w, const eng::SceneEntry& s) {
    auto* cam = w.CreateObject("Camera of " + s.name);
    cam->Attach<eng::Camera>();
    cam->Attach<eng::Light>();
    cam->Attach<eng::SceneLook>()->fogDensity = s.name == "street" ? 0.02f : 0.03f;
    for (int i = 0; i < 20; ++i) {
      // Twenty houses in four rows of five: i = 7 gives column 2 and row 1, so x 0 and z 11. The
      // even ones, ten in all, never move.
      const int column = i % 5, row = i / 5;
      auto* v = Piece(w, s.name + " house", {static_cast<float>(column) - 2, 0, 10.0f + static_cast<float>(row)});
      v->neverMoves = i % 2 == 0;
    }
    return std::string();
  });
  ASSERT_EQ(world.SwitchSceneNow(*world.FindScene(0)), "");
  eng::SceneObject* cat = world.CreateObject("Cat");
  // Only the parent is marked as kept. The body made under it must survive the load along with it.
  world.KeepAcrossLoads(cat);
  MeshView* kept = Piece(world, "cat body", {0, 0, 12}, cat);
  kept->neverMoves = true;  // merged with the street's pieces of its look, then with the park's
  world.Frame(1.0f / 60);
  // Twenty houses and the cat's body. Of these the ten even houses and the body never move, which
  // gives the 11 merged pieces below.
  EXPECT_EQ(renderer.drawers().size(), 21u);
  EXPECT_EQ(renderer.MergedNow().pieces, 11);
  EXPECT_FLOAT_EQ(renderer.CurrentEnvironment().fogDensity, 0.02f);

  // Unlike SwitchSceneNow, this needs the frame that follows before the park is there.
  world.SwitchScene("park");
  world.Frame(1.0f / 60);
  ASSERT_EQ(renderer.drawers().size(), 21u);
  int cats = 0, park = 0;
  for (MeshView* v : renderer.drawers()) {  // each entry is touched: a freed one stops the test here
    cats += v->sceneObject()->name == "cat body";
    park += v->sceneObject()->name == "park house";
  }
  EXPECT_EQ(cats, 1);
  EXPECT_EQ(park, 20);
  // Each scene brings one camera and one light, so a count of two would mean the street's had
  // stayed behind.
  EXPECT_EQ(renderer.cameras().size(), 1u);
  EXPECT_EQ(renderer.lights().size(), 1u);
  EXPECT_EQ(renderer.cameras()[0]->sceneObject()->name, "Camera of park");
  EXPECT_FLOAT_EQ(renderer.CurrentEnvironment().fogDensity, 0.03f) << "the street's look left with it";
  EXPECT_EQ(renderer.MergedNow().pieces, 11) << "the street's merged pieces left with it; the kept one stays";
  // Merging does not shorten the draw list: 11 of the pieces are merged, yet all 21 have an entry.
  const auto drawn = renderer.BuildDrawList(*renderer.cameras()[0]);
  EXPECT_EQ(drawn.size(), 21u);
}

TEST(RenderLists, LightsAndCamerasKeepTheOrderTheyCameIn) {
  eng::World world;
  auto& renderer = world.GetService<RenderService>();
  eng::Light* first = world.CreateObject("first sun")->Attach<eng::Light>();
  eng::Light* second = world.CreateObject("second sun")->Attach<eng::Light>();
  eng::Light* lamp = world.CreateObject("lamp")->Attach<eng::Light>();
  EXPECT_EQ(renderer.lights(), (std::vector<eng::Light*>{first, second, lamp}));
  // Off and on again: back in its own place, so the same sun casts the shadows.
  first->SetEnabled(false);
  EXPECT_EQ(renderer.lights(), (std::vector<eng::Light*>{second, lamp}));
  first->SetEnabled(true);
  EXPECT_EQ(renderer.lights(), (std::vector<eng::Light*>{first, second, lamp}));
  // The second sun is left off from here on, so once the lamp is destroyed only the first remains.
  second->sceneObject()->SetActiveOwn(false);
  EXPECT_EQ(renderer.lights(), (std::vector<eng::Light*>{first, lamp}));
  world.DestroyAtOnce(lamp->sceneObject());
  EXPECT_EQ(renderer.lights(), (std::vector<eng::Light*>{first}));

  eng::Camera* main = world.CreateObject("main")->Attach<eng::Camera>();
  eng::Camera* map = world.CreateObject("map")->Attach<eng::Camera>();
  // The main camera comes back ahead of the map camera, though it was switched on last.
  main->SetEnabled(false);
  main->SetEnabled(true);
  EXPECT_EQ(renderer.cameras(), (std::vector<eng::Camera*>{main, map}));
}

TEST(RenderLists, ARendererMadeLaterListsWhatIsOnAndAHeadlessRunMakesNone) {
  eng::World world;
  MeshView* on = Piece(world, "on", {0, 0, 5});
  Piece(world, "off", {0, 0, 6})->SetEnabled(false);
  auto* cam = world.CreateObject("cam")->Attach<eng::Camera>();
  world.CreateObject("sun")->Attach<eng::Light>();
  for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60);
  // FindService only looks, while GetService makes the service if there is none. Asking with
  // GetService any earlier would spoil this check.
  EXPECT_EQ(world.FindService<RenderService>(), nullptr) << "headless frames keep no renderer and no lists";

  // Made after the objects, so it has to gather what is already on; the piece switched off above
  // must stay out.
  auto& renderer = world.GetService<RenderService>();
  EXPECT_EQ(renderer.drawers(), (std::vector<MeshView*>{on}));
  EXPECT_EQ(renderer.cameras(), (std::vector<eng::Camera*>{cam}));
  EXPECT_EQ(renderer.lights().size(), 1u);
  // A renderer made late must also follow later changes, not just take stock once.
  world.DestroyAtOnce(on->sceneObject());
  EXPECT_TRUE(renderer.drawers().empty());
}

TEST(MergedPieces, NeverMovingPiecesOfOneLookShareAMeshUntilOneMovesOrChanges) {
  eng::World world;
  auto& renderer = world.GetService<RenderService>();
  auto stone = std::make_shared<eng::Material>();
  stone->color = {0.5f, 0.5f, 0.5f, 1};
  std::vector<MeshView*> kerbs;
  for (int i = 0; i < 6; ++i) {
    MeshView* v = Piece(world, "kerb", {static_cast<float>(i), 0, 0});
    v->neverMoves = true;
    // A look of the same values counts as the same, whoever holds it.
    v->baseMaterial = i < 3 ? stone : std::make_shared<eng::Material>(*stone);
    kerbs.push_back(v);
  }
  MeshView* moving = Piece(world, "cart", {0, 0, 2});
  moving->baseMaterial = stone;
  // The six kerbs stand within x 0 to 5 and look alike, so they share one mesh. The cart has the
  // same material but is not marked as never moving.
  EXPECT_EQ(renderer.MergedNow().meshes, 1);
  EXPECT_EQ(renderer.MergedNow().pieces, 6) << "the one that may move is drawn on its own";

  // The cases build on one another: each starts from the state the one before it left, so their
  // order is part of the test.
  struct Case {
    const char* what;
    std::function<void()> change;
    int meshes, pieces;
  };
  // The counts can be followed down the table. Colouring kerb 0 through material() changes that
  // kerb alone, so six pieces need two meshes. A see-through kerb leaves the merge and an opaque
  // one returns. The copy at x 500 adds a piece and a third mesh. Switching off, moving and
  // removing each take one piece away, ending with kerb 0, kerbs 1 and 2, and the copy: three
  // meshes, four pieces.
  const Case cases[] = {
      {"another look", [&] { kerbs[0]->material().color = eng::Color::Red(); }, 2, 6},
      {"see-through", [&] { kerbs[1]->material().color.a = 0.5f; }, 2, 5},
      {"opaque again", [&] { kerbs[1]->material().color.a = 1; }, 2, 6},
      {"far away, another square",
       [&] {
         world.Copy(kerbs[2]->sceneObject(), {500, 0, 0}, {1, 0, 0, 0});
       },
       3, 7},
      {"switched off", [&] { kerbs[3]->SetEnabled(false); }, 3, 6},
      {"moved anyway", [&] { kerbs[4]->transform().localPosition.y = 1; }, 3, 5},
      {"moved back: still on its own", [&] { kerbs[4]->transform().localPosition.y = 0; }, 3, 5},
      {"merging off", [&] { renderer.settings.batching = false; }, 0, 0},
      {"merging on", [&] { renderer.settings.batching = true; }, 3, 5},
      {"removed", [&] { world.DestroyAtOnce(kerbs[5]->sceneObject()); }, 3, 4},
  };
  for (const Case& k : cases) {
    k.change();
    // Asked straight after the change with no frame between, so the answer must already take the
    // change into account.
    const RenderService::Merged now = renderer.MergedNow();
    EXPECT_EQ(now.meshes, k.meshes) << k.what;
    EXPECT_EQ(now.pieces, k.pieces) << k.what;
  }
}
