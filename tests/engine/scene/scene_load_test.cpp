// Scene files that load: transforms, references by path in both directions,
// fields in place before OnCreate, templates placed and copied.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics.h"
#include "engine/scene/content_folder.h"
#include "engine/scene_file.h"
#include "test_components.h"

namespace {

using scene_test::FastMover;
using scene_test::Marker;
using scene_test::Mover;

// Loads well-formed scenes and checks the objects, fields and references they produce, then does
// the same for templates, the scene manifest and the table of layer names. The fixture ties a
// throw-away content folder to a world and its SceneFiles service: a test writes its files, calls
// Load, and looks the results up by path. TemplateTest adds a Rat template on top of that. The
// manifest tests build their own world, because there the service should come from
// InstallSceneFiles. Template and layer files must be on disk before the load that needs them, and
// a queued scene change takes effect in the next Frame.
class SceneLoadTest : public testing::Test {
 protected:
  // Runs before the test body, so templates and layer names are looked for in this test's own
  // folder. A derived fixture with its own SetUp has to call this one.
  void SetUp() override { files.SetContentRoot(content.root()); }

  // Loads text as a scene and fails the test on any message. ASSERT_EQ leaves this helper but not
  // the test that called it, so the lines after a failed Load still run and must cope with objects
  // that are not there.
  void Load(const std::string& text) {
    // The counter goes up first, giving s1.json, s2.json and so on, so a second Load in a test
    // does not overwrite the first file.
    std::string file = content.Write("scenes/s" + std::to_string(++loads_) + ".json", text);
    ASSERT_EQ(files.Load({-1, "s", file}), "");
  }
  // Records a failure for an unknown path but still returns null, since ASSERT cannot be used in a
  // function that returns a value. Callers that go on to use the pointer need their own check.
  // Objects that are switched off are not found by path and have to be reached another way.
  eng::SceneObject* Obj(const std::string& path) {
    eng::SceneObject* o = world.FindByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  // Null when the object is missing and also when it has no Mover. A component of a derived class
  // such as FastMover is found as well.
  Mover* MoverOf(const std::string& path) {
    eng::SceneObject* o = Obj(path);
    return o ? o->Get<Mover>() : nullptr;
  }
  // Counts a template's children along with its root, so the Rat template alone makes 2.
  int TemplateObjects() const {
    std::vector<eng::SceneObject*> all = world.AllObjects();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](eng::SceneObject* o) { return o->isTemplate(); }));
  }

  // Comes before the world so that the folder is removed after the world is gone.
  test_support::ContentFolder content;
  eng::World world;
  // Bound from world while the members are initialized, so it has to stay below world.
  eng::SceneFiles& files = world.GetService<eng::SceneFiles>();
  int loads_ = 0;
};

TEST_F(SceneLoadTest, ObjectPropertiesAndLocalTransforms) {
  // Lamp is a child with its own scale and is switched off, so the test covers nesting, a single
  // number as scale and a list of three in one go.
  Load(R"({"objects": [
    {"name": "Street", "tag": "Ground", "layer": 8, "position": [10, 0, 0], "rotation": [0, 90, 0], "scale": 2,
     "children": [{"name": "Lamp", "position": [0, 0, 1], "scale": [1, 3, 1], "active": false}]}
  ]})");
  eng::SceneObject* street = Obj("Street");
  ASSERT_NE(street, nullptr);
  EXPECT_EQ(street->tag, "Ground");
  EXPECT_EQ(street->layer, 8);
  // A single number stands for the same scale on the three axes.
  EXPECT_EQ(street->transform().localScale, eng::Vec3(2, 2, 2));
  ASSERT_EQ(street->children().size(), 1u);
  // Taken from the parent's children because an inactive object cannot be looked up by path.
  eng::SceneObject* lamp = street->children()[0];
  EXPECT_FALSE(lamp->activeOwn());
  EXPECT_EQ(lamp->transform().localScale, eng::Vec3(1, 3, 1));
  // Yaw 90 turns the lamp's local forward offset to the street's right; scale 2 doubles it.
  eng::Vec3 p = lamp->transform().position();
  // The local offset (0, 0, 1) doubles to (0, 0, 2), turns to (2, 0, 0) and is added to the
  // street's (10, 0, 0). The tolerance covers rounding in the rotation.
  EXPECT_NEAR(p.x, 12, 1e-4);
  EXPECT_NEAR(p.y, 0, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
}

TEST_F(SceneLoadTest, ReferencesResolveForwardAndBackward) {
  // A comes first in the file, so what it says about B can be settled only after B exists, while
  // B's links point back. "B:Mover" names the component's class; B's "buddy": "A" leaves it out,
  // and the field's own type picks the Mover.
  Load(R"({"objects": [
    {"name": "A", "components": [{"type": "Mover", "fields": {
        "target": "B/Child", "buddy": "B:Mover", "waypoints": ["A", "B", "B/Child"],
        "onPress": {"object": "B", "component": "Mover", "operation": "Add", "arg": 3}}}]},
    {"name": "B", "components": [{"type": "Mover", "fields": {"target": "A", "buddy": "A"}}],
     "children": [{"name": "Child"}]}
  ]})");
  Mover* a = MoverOf("A");
  Mover* b = MoverOf("B");
  // The lines below use both pointers, so the test ends here if either is missing.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->target.Get(), Obj("B/Child"));
  EXPECT_EQ(a->buddy.Get(), b);
  ASSERT_EQ(a->waypoints.size(), 3u);
  EXPECT_EQ(a->waypoints[0].Get(), Obj("A"));
  EXPECT_EQ(a->waypoints[2].Get(), Obj("B/Child"));
  EXPECT_EQ(b->target.Get(), Obj("A"));
  EXPECT_EQ(b->buddy.Get(), a);
  // Forward references were already in place when A woke.
  EXPECT_EQ(a->target_at_create, Obj("B/Child"));
  // Call returns true when the binding reached its target. The argument 3 from the file ends up in
  // B's added through the operation Add.
  EXPECT_TRUE(a->onPress.Call());
  EXPECT_EQ(b->added, 3);
}

TEST_F(SceneLoadTest, ReferencesReachObjectsAlreadyInTheWorld) {
  // Made in code before the load, so the path in the scene cannot be answered from the file alone.
  eng::SceneObject* keeper = world.CreateObject("Keeper");
  world.CreateObject("Pocket", keeper);
  Load(R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields": {"target": "Keeper/Pocket"}}]}]})");
  EXPECT_EQ(MoverOf("Cat")->target.Get(), keeper->children()[0]);
}

TEST_F(SceneLoadTest, SamePathTwiceTakesTheFirst) {
  // Equal names are no error. The tags are what tells the twins apart, and file order decides
  // which one the path means.
  Load(R"({"objects": [{"name": "Twin", "tag": "first"}, {"name": "Twin", "tag": "second"},
                       {"name": "Cat", "components": [{"type": "Mover", "fields": {"target": "Twin"}}]}]})");
  ASSERT_TRUE(MoverOf("Cat")->target);
  EXPECT_EQ(MoverOf("Cat")->target->tag, "first");
}

TEST_F(SceneLoadTest, FieldsAreSetBeforeOnCreateAndFlagsAreKept) {
  // The four objects cover a component that wakes during the load, a disabled one, one on an
  // inactive object and one whose class derives from Mover.
  Load(R"({"objects": [
    {"name": "On", "components": [{"type": "Mover", "fields": {"speed": 4.5, "count": 7, "flag": true, "label": "hi",
                                                                 "dir": [1, 2, 3], "tint": [0.5, 0.25, 0]}}]},
    {"name": "Off", "components": [{"type": "Mover", "enabled": false}]},
    {"name": "Sleeping", "active": false, "components": [{"type": "Mover", "fields": {"speed": 9}}]},
    {"name": "Fast", "components": [{"type": "FastMover", "fields": {"speed": 2, "boost": 5}}]}
  ]})");
  Mover* on = MoverOf("On");
  // speed_at_create records the speed that OnCreate saw, so 4.5 here means the field was filled in
  // first. A field set too late would still make speed itself look right.
  EXPECT_EQ(on->speed_at_create, 4.5f);
  EXPECT_EQ(on->count, 7);
  EXPECT_TRUE(on->flag);
  EXPECT_EQ(on->label, "hi");
  EXPECT_EQ(on->dir, eng::Vec3(1, 2, 3));
  // The file gives three numbers; the missing alpha becomes 1.
  EXPECT_EQ(on->tint, eng::Color(0.5f, 0.25f, 0, 1));
  EXPECT_FALSE(MoverOf("Off")->enabled());
  // Inactive objects wake when first activated, with their fields already set.
  eng::SceneObject* sleeping = nullptr;
  // Searches the whole list because Sleeping is inactive and a path lookup would miss it.
  for (auto* o : world.AllObjects())
    if (o->name == "Sleeping") sleeping = o;
  ASSERT_NE(sleeping, nullptr);
  Mover* m = sleeping->Get<Mover>();
  // -1 is the value from before OnCreate has run, so this component is built but has not woken.
  EXPECT_EQ(m->speed_at_create, -1);
  // Switching the object on wakes the component at once, with no frame in between.
  sleeping->SetActiveOwn(true);
  EXPECT_EQ(m->speed_at_create, 9);
  // Fields of a registered base class are set by name too.
  auto* fast = dynamic_cast<FastMover*>(Obj("Fast")->Get<Mover>());
  ASSERT_NE(fast, nullptr);
  // speed is declared on Mover and boost is FastMover's own; both are given in the same "fields"
  // block.
  EXPECT_EQ(fast->speed, 2);
  EXPECT_EQ(fast->boost, 5);
}

// ---------------------------------------------------------------------------
// Templates

class TemplateTest : public SceneLoadTest {
 protected:
  void SetUp() override {
    // Sets the content root first. The template file is written afterwards, which is early enough
    // because it is read when something first asks for Rat.
    SceneLoadTest::SetUp();
    // A rat whose body looks at its own eyes.
    content.Write("templates/Rat.json", R"({"tag": "Rat", "position": [0, 0.5, 0],
      "components": [{"type": "Mover", "fields": {"speed": 3, "target": "Rat/Eyes", "buddy": "Rat/Eyes:Mover"}}],
      "children": [{"name": "Eyes", "position": [0, 0.2, 0.1], "components": [{"type": "Mover", "fields": {"label": "eyes"}}]}]})");
  }
};

TEST_F(TemplateTest, PlacementsAreCopiesWithTheirOwnInnerReferences) {
  // Keys under "fields" say which component to change: "Mover" is the one on the root,
  // "Eyes:Mover" the one on the child. Rat2 changes nothing and the nested placement has no name,
  // so defaults are covered too.
  Load(R"({"objects": [
    {"template": "Rat", "name": "Rat1", "position": [1, 0, 0], "fields": {"Mover": {"speed": 5}, "Eyes:Mover": {"label": "left"}}},
    {"template": "Rat", "name": "Rat2"},
    {"name": "Nest", "children": [{"template": "Rat"}]}
  ]})");
  Mover* rat1 = MoverOf("Rat1");
  Mover* rat2 = MoverOf("Rat2");
  ASSERT_TRUE(rat1 && rat2);
  EXPECT_EQ(rat1->sceneObject()->tag, "Rat");
  // The placement's position replaces the template's instead of adding to it: y is 0, not 0.5.
  EXPECT_EQ(rat1->transform().position(), eng::Vec3(1, 0, 0));
  EXPECT_EQ(rat2->transform().position(), eng::Vec3(0, 0.5f, 0));  // the template's own place
  EXPECT_EQ(rat1->speed, 5);
  EXPECT_EQ(rat1->speed_at_create, 5);  // overrides are in place before OnCreate
  // Rat1's override must not leak into the template or into a second copy.
  EXPECT_EQ(rat2->speed, 3);
  // The template file says "Rat/Eyes", yet the link has to lead to this copy's own child, even
  // though the copy is called Rat1.
  EXPECT_EQ(rat1->target.Get(), Obj("Rat1/Eyes"));
  EXPECT_EQ(rat1->buddy.Get(), MoverOf("Rat1/Eyes"));
  EXPECT_EQ(rat2->target.Get(), Obj("Rat2/Eyes"));
  EXPECT_EQ(MoverOf("Rat1/Eyes")->label, "left");
  EXPECT_EQ(MoverOf("Rat2/Eyes")->label, "eyes");
  EXPECT_NE(Obj("Nest/Rat"), nullptr);  // a placement takes the template's name by default
  // One template, built once, outside the scene.
  EXPECT_EQ(files.LoadedTemplates(), std::vector<std::string>{"Rat"});
  // Rat and its Eyes, once. The three placements are ordinary objects and do not count.
  EXPECT_EQ(TemplateObjects(), 2);
}

TEST_F(TemplateTest, TemplateIsDormantAndReachedByReference) {
  // After the "template:" prefix comes a path inside the template, then optionally a colon and a
  // class. The scene places no Rat; the references alone cause the template to be built.
  Load(R"({"objects": [{"name": "Spawner", "components": [{"type": "Mover",
      "fields": {"target": "template:Rat", "buddy": "template:Rat/Eyes:Mover", "waypoints": ["template:Rat/Eyes"]}}]}]})");
  Mover* spawner = MoverOf("Spawner");
  eng::SceneObject* rat = spawner->target.Get();
  ASSERT_NE(rat, nullptr);
  EXPECT_TRUE(rat->isTemplate());
  EXPECT_EQ(rat->name, "Rat");
  // -1 means it belongs to no scene, which is why a scene change does not take it away.
  EXPECT_EQ(rat->sceneHandle(), -1);
  EXPECT_EQ(rat->Get<Mover>()->speed_at_create, -1) << "a template's components never wake";
  // Lookups by name or by component type must skip templates, or game code would pick up a dormant
  // rat instead of a live object.
  EXPECT_EQ(world.FindNamed("Rat"), nullptr);
  EXPECT_EQ(world.FindFirstOf<Mover>(), spawner);
  // Still points at the template's own child: nothing was placed, so there is no copy to redirect
  // the link to.
  EXPECT_EQ(spawner->buddy.Get(), rat->children()[0]->Get<Mover>());
  // References to templates write back as they were read.
  EXPECT_EQ(eng::FieldCodec<eng::Ref<eng::SceneObject>>::Save(spawner->target), "template:Rat");
  EXPECT_EQ(eng::FieldCodec<eng::Ref<eng::SceneObject>>::Save(spawner->waypoints[0]), "template:Rat/Eyes");
}

TEST_F(TemplateTest, ACopyKeepsFieldsAndRemapsInnerReferences) {
  // No scene has been loaded in this test, so asking for the template is enough to build it.
  eng::SceneObject* rat = files.Template("Rat");
  ASSERT_NE(rat, nullptr);
  // Copies from code instead of through a scene file. The result must behave like a placement:
  // live, awake and linked to itself.
  eng::SceneObject* copy = world.Copy(rat, {4, 0, 4}, eng::Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_TRUE(copy->activeInTree());
  Mover* m = copy->Get<Mover>();
  EXPECT_EQ(m->speed, 3);
  // The copy wakes inside Copy, with the template's speed already in place.
  EXPECT_EQ(m->speed_at_create, 3);
  ASSERT_EQ(copy->children().size(), 1u);
  EXPECT_EQ(m->target.Get(), copy->children()[0]);
  EXPECT_EQ(m->buddy.Get(), copy->children()[0]->Get<Mover>());
  // The copy is its own: changing it leaves the template alone.
  m->speed = 8;
  EXPECT_EQ(rat->Get<Mover>()->speed, 3);
  // Redirecting the copy's links must not touch the template's, or the next copy would point at
  // this one's child.
  EXPECT_EQ(rat->Get<Mover>()->target.Get(), rat->children()[0]);
}

// A placement's "active" wins; without one the copy is on or off as its
// template is.
TEST_F(TemplateTest, APlacementWithoutActiveKeepsItsTemplatesOnOrOff) {
  // A second template that is off by default, so that both defaults can be tried with and without
  // a placement's "active".
  content.Write("templates/SleepingRat.json", R"({"active": false, "components": [{"type": "Mover"}]})");
  Load(R"({"objects": [
    {"template": "SleepingRat", "name": "AsTemplate"},
    {"template": "SleepingRat", "name": "WokenUp", "active": true},
    {"template": "Rat", "name": "AsRat"},
    {"template": "Rat", "name": "PutAway", "active": false}
  ]})");
  // The two placements without "active" follow their template, off for SleepingRat and on for Rat;
  // the other two say the opposite of it.
  const struct {
    const char* name;
    bool on;
  } cases[] = {{"AsTemplate", false}, {"WokenUp", true}, {"AsRat", true}, {"PutAway", false}};
  for (const auto& c : cases) {
    eng::SceneObject* o = nullptr;  // switched off, it is not found by path
    // AllObjects also returns the templates, which are skipped so that just placed copies are
    // compared.
    for (eng::SceneObject* any : world.AllObjects())
      if (!any->isTemplate() && any->name == c.name) o = any;
    // o is still null if no placed object has the name; the assertion stops before it is used.
    ASSERT_NE(o, nullptr) << c.name;
    EXPECT_EQ(o->activeOwn(), c.on) << c.name;
  }
}

TEST_F(TemplateTest, TemplatesOutliveScenesAndAreBuiltOnce) {
  std::string a = content.Write("scenes/a.json", R"({"objects": [{"template": "Rat", "name": "RatA"}]})");
  std::string b = content.Write("scenes/b.json", R"({"objects": [{"template": "Rat", "name": "RatB"}]})");
  // Both scenes place the same template, so the second has the chance to build it again.
  content.Write("scenes.json", R"([{"index": 0, "name": "a", "file": "scenes/a.json"},
                                   {"index": 1, "name": "b", "file": "scenes/b.json"}])");
  // The fixture's files reference is used after this, so installing must keep the SceneFiles
  // service the world already has.
  ASSERT_EQ(eng::InstallSceneFiles(world, {content.root()}), "");
  // Switches at once and returns the error text, unlike SwitchScene below, which waits for the
  // next Frame.
  ASSERT_EQ(world.SwitchSceneNow(*world.FindScene(0)), "");
  // Kept to compare after the change of scene: the same address means the template was neither
  // removed nor rebuilt.
  eng::SceneObject* rat = files.Template("Rat");
  world.SwitchScene("b");
  world.Frame(1 / 60.0f);
  EXPECT_EQ(world.FindNamed("RatA"), nullptr);
  EXPECT_NE(world.FindNamed("RatB"), nullptr);
  EXPECT_EQ(files.Template("Rat"), rat) << "the template was built again";
  // Still one Rat and one Eyes after two scenes have used them.
  EXPECT_EQ(TemplateObjects(), 2);
}

TEST_F(TemplateTest, TemplatesPlaceAndReferToOtherTemplates) {
  // A nest holds a rat and knows where more rats come from; a trap refers to its own root.
  content.Write("templates/Nest.json", R"({"components": [{"type": "Mover", "fields": {"target": "template:Rat"}}],
      "children": [{"template": "Rat", "name": "Baby", "fields": {"Mover": {"speed": 1}}}]})");
  content.Write("templates/Trap.json", R"({"components": [{"type": "Mover", "fields": {"target": "template:Trap"}}]})");
  // The scene names just Nest and Trap. Rat gets loaded because Nest places it and also refers to
  // it.
  Load(R"({"objects": [{"template": "Nest", "position": [2, 0, 0]}, {"template": "Trap"}]})");
  Mover* nest = MoverOf("Nest");
  Mover* baby = MoverOf("Nest/Baby");
  ASSERT_TRUE(nest && baby);
  // The override sits in the Nest template, not in the scene, and must survive the copying of
  // Nest.
  EXPECT_EQ(baby->speed, 1);
  // The link goes through two rounds of copying, Rat into the Nest template and that into the
  // scene, and has to end at the innermost copy.
  EXPECT_EQ(baby->target.Get(), Obj("Nest/Baby/Eyes"));
  ASSERT_TRUE(nest->target);
  // A link to a different template is not redirected: Baby is a copy of Rat inside this nest, but
  // the reference still means the template itself.
  EXPECT_TRUE(nest->target->isTemplate());
  EXPECT_EQ(nest->target->name, "Rat");
  // A template's link to its own root becomes the placed copy's link to itself.
  EXPECT_EQ(MoverOf("Trap")->target.Get(), Obj("Trap"));
  // Rat is listed although the scene never mentions it.
  std::vector<std::string> loaded = {"Nest", "Rat", "Trap"};
  EXPECT_EQ(files.LoadedTemplates(), loaded);
}

// ---------------------------------------------------------------------------
// Manifest and scene changes

struct ManifestCase {
  // Used as the test's suffix, with the same limits as any GoogleTest name.
  const char* name;
  // The full text of scenes.json for this case.
  const char* manifest;
  std::vector<std::string> expect;
};
void PrintTo(const ManifestCase& c, std::ostream* os) { *os << c.name; }

class ManifestErrorTest : public testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestErrorTest, NamesTheEntries) {
  test_support::ContentFolder content;
  // Both files exist and are valid, so an error can come only from the manifest. MissingFile
  // therefore names a third file.
  content.Write("scenes/a.json", R"({"objects": []})");
  content.Write("scenes/b.json", R"({"objects": []})");
  std::string path = content.Write("scenes.json", GetParam().manifest);
  eng::World world;
  std::vector<eng::SceneEntry> list;
  std::string err = eng::ReadSceneManifest(content.root(), list);
  EXPECT_NE(err.find(path), std::string::npos) << err;
  for (auto& part : GetParam().expect)
    EXPECT_NE(err.find(part), std::string::npos) << "missing \"" << part << "\" in: " << err;
  // The list stays empty even when earlier entries were good, as in DuplicateIndex; a caller never
  // gets half a manifest.
  EXPECT_TRUE(list.empty());
  // Installing reads the same manifest and must fail in the same way, leaving no build list and no
  // service behind.
  EXPECT_NE(eng::InstallSceneFiles(world, {content.root()}), "");
  EXPECT_TRUE(world.buildList().empty());
  // FindService returns null for a service that is not there, so this shows that the failed
  // install did not add one.
  EXPECT_EQ(world.FindService<eng::SceneFiles>(), nullptr);
}

// "entry 2" is the position in the list, counted from 0, and is separate from the build index,
// which is printed beside it when a clash involves it. Clashes name both entries. In Syntax, 2:15
// is the second of the two commas. Sharing a file is allowed: in DuplicateIndex menu and test both
// use a.json, and only the repeated index is reported.
INSTANTIATE_TEST_SUITE_P(
    Scene, ManifestErrorTest,
    testing::Values(
        ManifestCase{"DuplicateIndex",
                     R"([{"index": 0, "name": "menu", "file": "scenes/a.json"},
                         {"name": "test", "file": "scenes/a.json"},
                         {"index": 0, "name": "city", "file": "scenes/b.json"}])",
                     {"entry 0 ('menu', index 0)", "entry 2 ('city', index 0)", "same build index"}},
        ManifestCase{"DuplicateName",
                     R"([{"index": 0, "name": "menu", "file": "scenes/a.json"},
                         {"name": "menu", "file": "scenes/b.json"}])",
                     {"entry 0 ('menu', index 0)", "entry 1 ('menu')", "same name"}},
        ManifestCase{"MissingFile",
                     R"([{"index": 0, "name": "menu", "file": "scenes/nope.json"}])",
                     {"entry 0 ('menu')", "scenes/nope.json", "no such file"}},
        ManifestCase{"FileLeavesContent",
                     R"([{"index": 0, "name": "menu", "file": "../elsewhere/a.json"}])",
                     {"entry 0 ('menu')", "field 'file'", "'../elsewhere/a.json' leaves the content folder"}},
        ManifestCase{"FileAbsolute",
                     R"([{"index": 0, "name": "menu", "file": "/tmp/a.json"}])",
                     {"entry 0 ('menu')", "field 'file'", "'/tmp/a.json' is not a name under the content folder"}},
        ManifestCase{"NegativeIndex",
                     R"([{"index": -1, "name": "menu", "file": "scenes/a.json"}])",
                     {"entry 0 ('menu')", "index"}},
        ManifestCase{"NoName", R"([{"index": 0, "file": "scenes/a.json"}])", {"entry 0", "name"}},
        ManifestCase{"UnknownKey",
                     R"([{"index": 0, "name": "menu", "flie": "scenes/a.json"}])",
                     {"entry 0", "'flie'", "did you mean 'file'"}},
        ManifestCase{"NotAList", R"({"menu": "scenes/a.json"})", {"list of scenes"}},
        ManifestCase{"Syntax", "[\n  {\"index\": 0,,}\n]", {"scenes.json:2:15: JSON syntax error"}}),
    [](const testing::TestParamInfo<ManifestCase>& i) { return std::string(i.param.name); });

TEST(Manifest, BuildListAndNamedScenes) {
  test_support::ContentFolder content;
  content.Write("scenes/a.json", R"({"objects": [{"name": "InA"}]})");
  content.Write("scenes/b.json", R"({"objects": [{"name": "InB"}]})");
  // The entries are listed out of index order and the last has no index, so a lookup that went by
  // position would give the wrong scene.
  content.Write("scenes.json", R"([{"index": 1, "name": "city", "file": "scenes/b.json"},
                                   {"index": 0, "name": "menu", "file": "scenes/a.json"},
                                   {"name": "test", "file": "scenes/a.json"}])");
  eng::World world;
  ASSERT_EQ(eng::InstallSceneFiles(world, {content.root()}), "");
  ASSERT_NE(world.FindScene(0), nullptr);
  EXPECT_EQ(world.FindScene(0)->name, "menu");
  EXPECT_EQ(world.FindScene(1)->name, "city");
  // A scene without an index gets -1 and is still reachable by name.
  EXPECT_EQ(world.FindScene("test")->index, -1);
  // The manifest holds a path relative to the content folder; the entry holds the full one.
  EXPECT_EQ(world.FindScene("city")->file, content.Path("scenes/b.json"));
  ASSERT_EQ(world.SwitchSceneNow(*world.FindScene("test")), "");
  EXPECT_NE(world.FindNamed("InA"), nullptr);
  // This overload takes the build index, so 1 is city although city stands first in the file. The
  // change happens in the Frame below.
  world.SwitchScene(1);
  world.Frame(1 / 60.0f);
  EXPECT_EQ(world.FindNamed("InA"), nullptr);
  EXPECT_NE(world.FindNamed("InB"), nullptr);
  EXPECT_EQ(world.activeSceneName(), "city");
}

TEST(Manifest, BrokenSceneDuringPlayStopsTheRunWithItsError) {
  test_support::ContentFolder content;
  content.Write("scenes/a.json", R"({"objects": [{"name": "InA"}]})");
  std::string bad =
      content.Write("scenes/bad.json", R"({"objects": [{"name": "Oops", "components": [{"type": "Nope"}]}]})");
  content.Write("scenes.json", R"([{"index": 0, "name": "a", "file": "scenes/a.json"},
                                   {"index": 1, "name": "bad", "file": "scenes/bad.json"}])");
  eng::World world;
  // Succeeds although bad.json cannot be loaded: installing looks at the manifest, and a scene's
  // contents are read when it is checked or opened.
  ASSERT_EQ(eng::InstallSceneFiles(world, {content.root()}), "");
  // Check finds the error without switching to the scene, and gives an empty text for a good one.
  EXPECT_NE(world.FindService<eng::SceneFiles>()->Check(*world.FindScene(1)), "");
  EXPECT_EQ(world.FindService<eng::SceneFiles>()->Check(*world.FindScene(0)), "");
  ASSERT_EQ(world.SwitchSceneNow(*world.FindScene(0)), "");
  // The switch is only queued here, so there is no result to return. The error turns up in
  // fatalError once Frame has tried the load.
  world.SwitchScene("bad");
  world.Frame(1 / 60.0f);
  // The message holds the full path of the broken file as well as the unknown class.
  EXPECT_NE(world.fatalError().find(bad), std::string::npos) << world.fatalError();
  EXPECT_NE(world.fatalError().find("'Nope'"), std::string::npos) << world.fatalError();
  EXPECT_EQ(world.FindNamed("Oops"), nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Layer names

namespace {

TEST_F(SceneLoadTest, LayersAreNamedByTheContentsTable) {
  // "comment" has a text instead of a number and is passed over, not taken as a layer.
  content.Write("layers.json", R"({"comment": "x", "Buildings": 8, "Water": 4})");
  files.SetContentRoot(content.root());  // the table is read again for a new folder
  Load(R"({"objects": [{"name": "Shop", "layer": "Buildings"}, {"name": "Pond", "layer": "Water"},
                       {"name": "Glass", "layer": "RayBlind"}, {"name": "Road", "layer": "Default"},
                       {"name": "Old", "layer": 5}, {"name": "Plain"}]})");
  // RayBlind and Default are not in the table and come from the built-in names. Old shows that a
  // plain number still works, and Plain that the layer is 0 when none is given.
  const std::vector<std::pair<const char*, int>> expected = {{"Shop", 8}, {"Pond", 4}, {"Glass", 2},
                                                             {"Road", 0}, {"Old", 5},  {"Plain", 0}};
  for (auto& [name, layer] : expected) {
    // Obj has already reported a missing object; the test skips it and goes on with the rest.
    if (eng::SceneObject* o = Obj(name)) {
      EXPECT_EQ(o->layer, layer) << name;
    }
  }
}

TEST_F(SceneLoadTest, ABrokenLayerTableStopsTheLoadAndNamesTheFile) {
  // Roofs repeats the number of Buildings. The scene uses just Buildings, which is fine by itself,
  // yet the load must still be refused.
  std::string table = content.Write("layers.json", R"({"Buildings": 8, "Roofs": 8})");
  // Returns nothing here, so the broken table first shows up in the message from Load.
  files.SetContentRoot(content.root());
  std::string file = content.Write("scenes/s.json", R"({"objects": [{"name": "Shop", "layer": "Buildings"}]})");
  std::string err = files.Load({-1, "s", file});
  EXPECT_NE(err.find(table), std::string::npos) << err;
  EXPECT_NE(err.find("layer 8 is already named 'Buildings'"), std::string::npos) << err;
  EXPECT_TRUE(world.AllObjects().empty());
  // Check must give the very same text, so a problem found ahead of time reads like the one met in
  // play.
  EXPECT_EQ(files.Check({-1, "s", file}), err);
}

struct LayerTableCase {
  const char* name;
  // Passed straight to the parser, so no file is written; the file name in the call serves the
  // message.
  const char* text;
  const char* error;  // "" when the table is good
};
class LayerTableTest : public testing::TestWithParam<LayerTableCase> {};

TEST_P(LayerTableTest, ReadsGoodTablesAndNamesWhatIsWrong) {
  eng::LayerTable table;
  // A marker for whether the table was touched.
  table.byName["Stale"] = 9;  // replaced by a good table, kept after a bad one
  std::string err = eng::ParseLayerTable(GetParam().text, "layers.json", table);
  // An empty error marks a case that should parse.
  if (*GetParam().error == '\0') {
    EXPECT_EQ(err, "");
    EXPECT_EQ(table.Find("Stale"), nullptr);
    // Asserted because the next line reads through the pointer.
    ASSERT_NE(table.Find("RayBlind"), nullptr);
    EXPECT_EQ(*table.Find("RayBlind"), eng::kRayBlindLayer) << "built-in names are always there";
  } else {
    EXPECT_NE(err.find("layers.json"), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().error), std::string::npos) << err;
    // Parsing must finish before the result is stored, or a table that fails halfway would lose
    // its old names.
    ASSERT_NE(table.Find("Stale"), nullptr) << "a bad table leaves what was there";
  }
}
// Layers run from 0 to 31, so 32 is the first number refused. Good repeats a built-in name with
// its own number, which is allowed; giving that name another number, or that number another name,
// is not. Empty is a good table, as the built-in names are still there.
INSTANTIATE_TEST_SUITE_P(
    Tables, LayerTableTest,
    testing::Values(LayerTableCase{"Good", R"({"Buildings": 8, "Default": 0})", ""}, LayerTableCase{"Empty", "{}", ""},
                    LayerTableCase{"NotAnObject", "[8]", "expected an object"},
                    LayerTableCase{"OutOfRange", R"({"Sky": 32})", "layer 'Sky': expected a whole number from 0 to 31"},
                    LayerTableCase{"NotANumber", R"({"Sky": "high"})", "layer 'Sky': expected a whole number"},
                    LayerTableCase{"NumberTwice", R"({"Sky": 9, "Air": 9})", "layer 9 is already named"},
                    LayerTableCase{"BuiltInNumberTaken", R"({"Glass": 2})", "layer 2 is already named 'RayBlind'"},
                    LayerTableCase{"BuiltInMoved", R"({"RayBlind": 3})", "built in as layer 2"},
                    LayerTableCase{"Syntax", R"({"Sky": })", "layers.json:1:"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
