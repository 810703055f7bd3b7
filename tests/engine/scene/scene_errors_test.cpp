// Broken scene files: every kind of mistake gets one message that names the
// file, the object and the field, and the world is left exactly as it was
// (no new objects, nothing woke, no template kept).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/scene/content_folder.h"
#include "engine/scene_file.h"
#include "test_components.h"

namespace {

using scene_test::Mover;

// Feeds broken scene and template text to the scene loader, then checks the message that comes
// back and the state of the world. An ErrorCase carries the scene, the templates to put beside it
// and the pieces the message must contain; one parameterized test writes them to a throw-away
// folder, loads the scene and compares the world with a snapshot taken just before. Small builder
// functions make the texts that nest too deep or chain too long to write by hand. Two tests stand
// apart: one needs a NUL byte in the file, the other a lowered object limit and a second load that
// succeeds.
struct ErrorCase {
  // Becomes the last part of the test's name, so it must be unique and hold just letters, digits
  // and underscores.
  const char* name;
  // Not owned: the text must outlive the test run, which string literals and the namespace-level
  // strings below do.
  const char* scene;
  std::vector<std::pair<std::string, std::string>> templates;  // name -> file text
  std::vector<std::string> expect;                             // parts of the message
};

// GoogleTest finds this by argument-dependent lookup and prints the short name in place of its
// default dump of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SceneErrorTest : public testing::TestWithParam<ErrorCase> {
 protected:
  // Declared before the world and so destroyed after it: the files are still on disk while the
  // world shuts down.
  test_support::ContentFolder content;
  eng::World world;
};

TEST_P(SceneErrorTest, NamesFileObjectAndFieldAndLeavesWorldAlone) {
  const ErrorCase& c = GetParam();
  // The template's name is its file name, which is how {"template": "Rat"} finds
  // templates/Rat.json. A case with an empty list writes nothing here, and MissingTemplate depends
  // on that.
  for (auto& [name, text] : c.templates) content.Write("templates/" + name + ".json", text);
  std::string file = content.Write("scenes/broken.json", c.scene);
  auto& files = world.GetService<eng::SceneFiles>();
  // Templates are looked up under this folder, so the root must be set before the load.
  files.SetContentRoot(content.root());

  // Something already in the world that must survive untouched.
  eng::SceneObject* keep = world.CreateObject("Keep");
  // Attached before the counter is read below, so this Mover cannot be mistaken for one made by
  // the broken file.
  keep->Attach<Mover>();
  // AllObjects lists template objects as well, so comparing against this copy also catches a
  // template that was left behind.
  std::vector<eng::SceneObject*> before = world.AllObjects();
  int creations_before = Mover::creations;

  // The index -1 marks a scene outside the build list. Load reports failure through the returned
  // text; an empty text means success.
  std::string err = files.Load({-1, "broken", file});
  ASSERT_FALSE(err.empty()) << "a broken file loaded";
  EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << "no terminal escapes: " << err;
  EXPECT_NE(err.find(file), std::string::npos) << err;
  // The parts are searched for one at a time, so a case pins down the wording that matters but not
  // the order of the parts.
  for (auto& part : c.expect) EXPECT_NE(err.find(part), std::string::npos) << "missing \"" << part << "\" in: " << err;

  // Compares pointers and their order, so an object swapped for an identical new one also fails.
  EXPECT_EQ(world.AllObjects(), before) << err;
  // This holds for LateErrorAfterTemplate too, where the bad reference sits in the last object,
  // behind a good template and a good placement of it.
  EXPECT_EQ(Mover::creations, creations_before) << "a component of the broken file was created";
  EXPECT_TRUE(files.LoadedTemplates().empty());
  // The world still runs.
  world.Frame(1 / 60.0f);
  // Looks again after a frame, since work that a failed load had left queued would show up only
  // once the world runs.
  EXPECT_EQ(world.AllObjects(), before);
}

// 101 levels of children: "L0" holds "L1" holds ... "L100".
std::string DeepScene() {
  std::string s = "{\"objects\": [";
  // Runs to 100 inclusive, one level more than the limit. L99 is the hundredth level and L100 the
  // first one too many; the message names L99, the object whose children go too far.
  for (int i = 0; i <= 100; ++i) s += "{\"name\": \"L" + std::to_string(i) + "\", \"children\": [";
  // Each "]}" closes one children list and its object. This loop must run as often as the one
  // above, or the case would fail on syntax before depth is ever looked at.
  for (int i = 0; i <= 100; ++i) s += "]}";
  return s + "]}";
}
// The case stores c_str() of this string, so it needs static storage; the pointer into a temporary
// would dangle before the test reads it.
const std::string kDeepScene = DeepScene();

// `levels` objects each holding the next: "{...children: [{...}]}", innermost
// `inner` (an object's JSON, or "" for none).
std::string Nest(int levels, const std::string& inner) {
  // Nest(2, X) gives {"name": "N0", "children": [{"name": "N1", "children": [X]}]}. With an empty
  // inner the deepest list is simply [], and with 0 levels the result is inner itself.
  std::string s;
  for (int i = 0; i < levels; ++i) s += "{\"name\": \"N" + std::to_string(i) + "\", \"children\": [";
  s += inner;
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}
// N0 to N49 take 50 levels, the root of Deep is level 51 and its 60 further levels reach 111, over
// the limit of 100.
const std::string kDeepPlacement = "{\"objects\": [" + Nest(50, R"({"template": "Deep"})") + "]}";
// A template root holding `levels` more levels.
std::string TemplateOf(int levels, const std::string& inner) { return "{\"children\": [" + Nest(levels, inner) + "]}"; }
// Has 61 levels counting its root, so it is fine by itself. Just the place where it is put makes
// it too deep.
const std::string kDeepTemplate = TemplateOf(60, "");
// N0 to N19 take 20 levels, Mid's root is level 21 and the 91 levels below it reach 112. Mid with
// Deep inside it has 92 levels, still under 100, so the error must come from adding up both
// templates and the placement.
const std::string kMidPlacement = "{\"objects\": [" + Nest(20, R"({"template": "Mid"})") + "]}";
const std::string kMidTemplate = TemplateOf(30, R"({"template": "Deep"})");  // 31 + 60 levels

// T0 is T1 is T2 ... : 150 templates, each one's root placing the next.
std::vector<std::pair<std::string, std::string>> TemplateChain() {
  std::vector<std::pair<std::string, std::string>> out;
  // 150 links and the final T150.
  out.reserve(151);
  // The first raw string ends right after the T, so the number can follow and "\"}" can close the
  // text: i = 0 gives T0 the body {"template": "T1"}, and i = 149 makes T149 point at T150.
  for (int i = 0; i < 150; ++i)
    out.push_back({"T" + std::to_string(i), R"({"template": "T)" + std::to_string(i + 1) + "\"}"});
  // Gives the chain a proper end, so the length is the one thing wrong with it and not a missing
  // file. The expected message stops at T100, the hundred and first template in the chain.
  out.push_back({"T150", "{}"});
  return out;
}

// Has no "name", so its root is called after the file. The override cases count on what is absent:
// there is no Marker on the root and no child called Tail.
const char* kRat = R"({"components": [{"type": "Mover", "fields": {"speed": 3}}], "children": [{"name": "Eyes"}]})";

// Positions in the messages count from 0 for objects, children and list items, but from 1 for line
// and column: in SyntaxError, 3:20 is the brace after the stray comma. 4294967318 is 2^32 + 22,
// which would quietly become 22 if cut to 32 bits, and -2147483649 is one below the smallest int.
// A fault inside a template is reported with the placing object and the template's file, as in
// BrokenTemplate. The lambda at the end turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Scene, SceneErrorTest,
    testing::Values(
        ErrorCase{"SyntaxError",
                  "{\n  \"objects\": [\n    {\"name\": \"Cat\",}\n  ]\n}",
                  {},
                  {"broken.json:3:20: JSON syntax error"}},
        ErrorCase{"DuplicateKey",
                  R"({"objects": [{"name": "Cat", "position": [0, 0, 0], "position": [1, 0, 0]}]})",
                  {},
                  {"'position'", "twice", "/objects/0"}},
        ErrorCase{"ControlBytesInKeyEscaped",
                  "{\"objects\": [{\"name\": \"Cat\", \"po\\u001b[2Jsition\": [0, 0, 0]}]}",
                  {},
                  {"object 'Cat'", "'po\\x1b[2Jsition'"}},
        ErrorCase{"ControlBytesInNameEscaped",
                  "{\"objects\": [{\"name\": \"C\\u001bat\", \"components\": [{\"type\": \"Movr\"}]}]}",
                  {},
                  {"object 'C\\x1bat'"}},
        ErrorCase{"NotAScene", R"({"objects": {"name": "Cat"}})", {}, {"\"objects\""}},
        ErrorCase{"UnknownObjectKey",
                  R"({"objects": [{"name": "Cat", "postion": [0, 0, 0]}]})",
                  {},
                  {"object 'Cat'", "'postion'", "did you mean 'position'"}},
        ErrorCase{"SlashInName", R"({"objects": [{"name": "Cat/Dog"}]})", {}, {"objects[0]", "name", "'/'"}},
        ErrorCase{"ChildNotAnObject",
                  R"({"objects": [{"name": "Cat", "children": [3]}]})",
                  {},
                  {"object 'Cat'", "children[0]"}},
        ErrorCase{"NestedTooDeep", kDeepScene.c_str(), {}, {"object 'L0/L1/L2", "/L99'", "more than 100 levels deep"}},
        ErrorCase{"TemplateNestsTooDeepWhereItIsPlaced",
                  kDeepPlacement.c_str(),
                  {{"Deep", kDeepTemplate}},
                  {"object 'N0/N1", "/N49/Deep'", "template 'Deep' nests its objects 60 levels deep, more than 100"}},
        ErrorCase{"TemplatesNestTooDeepTogether",
                  kMidPlacement.c_str(),
                  {{"Mid", kMidTemplate}, {"Deep", kDeepTemplate}},
                  {"/N19/Mid'", "template 'Mid' nests its objects 91 levels deep"}},
        ErrorCase{"TemplateChainTooLong",
                  R"({"objects": [{"template": "T0"}]})",
                  TemplateChain(),
                  {"templates place templates more than 100 deep (T0 -> ... -> T99 -> T100)"}},
        ErrorCase{"LayerOutOfRange", R"({"objects": [{"name": "Cat", "layer": 40}]})", {}, {"object 'Cat'", "layer"}},
        ErrorCase{"UnknownLayer",
                  R"({"objects": [{"name": "Cat", "layer": "Roofs"}]})",
                  {},
                  {"object 'Cat'", "field 'layer'", "unknown layer 'Roofs'", "layers.json"}},
        ErrorCase{"MisspeltLayer",
                  R"({"objects": [{"name": "Cat", "children": [{"name": "Eye", "layer": "RayBlnd"}]}]})",
                  {},
                  {"object 'Cat/Eye'", "unknown layer 'RayBlnd'", "did you mean 'RayBlind'"}},
        ErrorCase{"UnknownLayerOnPlacement",
                  R"({"objects": [{"template": "Rat", "layer": "Sky"}]})",
                  {{"Rat", kRat}},
                  {"object 'Rat'", "unknown layer 'Sky'"}},
        ErrorCase{"ShortPosition",
                  R"({"objects": [{"name": "Cat", "position": [1, 2]}]})",
                  {},
                  {"object 'Cat'", "position", "3 numbers"}},
        ErrorCase{"UnknownClass",
                  R"({"objects": [{"name": "Cat", "children": [{"name": "Tail", "components": [{"type": "Movr"}]}]}]})",
                  {},
                  {"object 'Cat/Tail'", "field 'type'", "'Movr'", "did you mean 'Mover'"}},
        ErrorCase{"UnknownField",
                  R"({"objects": [{"name": "Cat", "children": [{"name": "Tail",
                      "components": [{"type": "Mover", "fields": {"sped": 2}}]}]}]})",
                  {},
                  {"object 'Cat/Tail'", "'Mover'", "field 'sped'", "did you mean 'speed'"}},
        ErrorCase{"EnabledNotBool",
                  R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "enabled": 1}]}]})",
                  {},
                  {"object 'Cat'", "'enabled'"}},
        ErrorCase{"WrongTypeFloat",
                  R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields": {"speed": "fast"}}]}]})",
                  {},
                  {"object 'Cat'", "field 'speed'", "expected a number"}},
        ErrorCase{"WrongTypeInt",
                  R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields": {"count": 1.5}}]}]})",
                  {},
                  {"object 'Cat'", "field 'count'", "integer"}},
        ErrorCase{
            "IntTooLarge",
            R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields": {"count": 4294967318}}]}]})",
            {},
            {"object 'Cat'", "field 'count'",
             "4294967318 does not fit a whole-number field (-2147483648 to 2147483647)"}},
        ErrorCase{
            "IntTooSmall",
            R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields": {"count": -2147483649}}]}]})",
            {},
            {"object 'Cat'", "field 'count'", "-2147483649 does not fit"}},
        ErrorCase{"FloatBeyondRange",
                  R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields": {"speed": 1e300}}]}]})",
                  {},
                  {"object 'Cat'", "field 'speed'", "out of range for a number field (at most 3.4e38 either way)"}},
        ErrorCase{
            "VectorItemBeyondRange",
            R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields": {"dir": [0, -1e39, 0]}}]}]})",
            {},
            {"object 'Cat'", "field 'dir'", "item 1", "out of range"}},
        ErrorCase{"ScaleBeyondRange",
                  R"({"objects": [{"name": "Cat", "scale": 1e300}]})",
                  {},
                  {"object 'Cat'", "field 'scale'", "out of range"}},
        ErrorCase{
            "WrongTypeInList",
            R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields": {"waypoints": ["Cat", 3]}}]}]})",
            {},
            {"object 'Cat'", "field 'waypoints'", "item 1"}},
        ErrorCase{
            "DanglingObjectRef",
            R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields": {"target": "Cat/Nose"}}]}]})",
            {},
            {"object 'Cat'", "field 'target'", "'Cat/Nose'"}},
        ErrorCase{"DanglingComponentRef",
                  R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields": {"buddy": "Dog:Mover"}}]},
                                  {"name": "Dog", "components": [{"type": "Marker"}]}]})",
                  {},
                  {"object 'Cat'", "field 'buddy'", "Dog"}},
        ErrorCase{"BindingUnknownOperation",
                  R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields":
                      {"onPress": {"object": "Cat", "component": "Mover", "operation": "Jump"}}}]}]})",
                  {},
                  {"object 'Cat'", "field 'onPress'", "'Jump'"}},
        ErrorCase{"BindingWrongArgument",
                  R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields":
                      {"onPress": {"object": "Cat", "component": "Mover", "operation": "Add", "arg": "x"}}}]}]})",
                  {},
                  {"object 'Cat'", "field 'onPress'", "takes an int"}},
        ErrorCase{"BindingArgumentTooLarge",
                  R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields":
                      {"onPress": {"object": "Cat", "component": "Mover", "operation": "Add", "arg": 4294967318}}}]}]})",
                  {},
                  {"object 'Cat'", "field 'onPress'", "4294967318 does not fit"}},
        ErrorCase{"TemplateLeavesContent",
                  R"({"objects": [{"template": "../../Ghost", "name": "Boo"}]})",
                  {},
                  {"object 'Boo'", "field 'template'", "bad template name '../../Ghost'"}},
        ErrorCase{"MissingTemplate",
                  R"({"objects": [{"template": "Ghost", "name": "Boo"}]})",
                  {},
                  {"object 'Boo'", "field 'template'", "'Ghost'", "not found"}},
        ErrorCase{
            "MissingTemplateInField",
            R"({"objects": [{"name": "Cat", "components": [{"type": "Mover", "fields": {"target": "template:Ghost"}}]}]})",
            {},
            {"object 'Cat'", "field 'target'", "Ghost"}},
        ErrorCase{"BrokenTemplate",
                  R"({"objects": [{"template": "Rat", "name": "R1"}]})",
                  {{"Rat", R"({"components": [{"type": "Mover", "fields": {"speed": true}}]})"}},
                  {"object 'R1'", "Rat.json", "object 'Rat'", "field 'speed'"}},
        ErrorCase{"BrokenTemplateSyntax",
                  R"({"objects": [{"template": "Rat"}]})",
                  {{"Rat", "{\"name\": }"}},
                  {"object 'Rat'", "Rat.json:1:10: JSON syntax error"}},
        ErrorCase{"TemplateRootRenamed",
                  R"({"objects": [{"template": "Rat"}]})",
                  {{"Rat", R"({"name": "Mouse"})"}},
                  {"Rat.json", "object 'Mouse'", "named after"}},
        ErrorCase{"TemplateBadName",
                  R"({"objects": [{"template": "../scenes/broken"}]})",
                  {},
                  {"field 'template'", "bad template name"}},
        ErrorCase{"OverrideClassNotOnTemplate",
                  R"({"objects": [{"template": "Rat", "fields": {"Marker": {}}}]})",
                  {{"Rat", kRat}},
                  {"object 'Rat'", "'Marker'"}},
        ErrorCase{"OverrideUnknownField",
                  R"({"objects": [{"template": "Rat", "fields": {"Mover": {"sped": 1}}}]})",
                  {{"Rat", kRat}},
                  {"object 'Rat'", "field 'sped'"}},
        ErrorCase{"OverrideMissingChild",
                  R"({"objects": [{"template": "Rat", "fields": {"Tail:Mover": {"speed": 1}}}]})",
                  {{"Rat", kRat}},
                  {"object 'Rat'", "'Tail'"}},
        ErrorCase{"OverrideWrongType",
                  R"({"objects": [{"template": "Rat", "name": "R1", "fields": {"Mover": {"speed": "x"}}}]})",
                  {{"Rat", kRat}},
                  {"object 'R1'", "field 'speed'", "expected a number"}},
        ErrorCase{"TemplateLoop",
                  R"({"objects": [{"template": "A"}]})",
                  {{"A", R"({"children": [{"template": "B"}]})"}, {"B", R"({"children": [{"template": "A"}]})"}},
                  {"object 'A'", "places itself", "A -> B -> A"}},
        // Fails only after a template was built and objects made: all of it is taken back.
        ErrorCase{"LateErrorAfterTemplate",
                  R"({"objects": [{"template": "Rat", "name": "R1"},
                                  {"name": "Cat", "components": [{"type": "Mover", "fields": {"target": "template:Rat"}}]},
                                  {"name": "Dog", "components": [{"type": "Mover", "fields": {"target": "Nobody"}}]}]})",
                  {{"Rat", kRat}},
                  {"object 'Dog'", "field 'target'", "'Nobody'"}}),
    [](const testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The JSON reader stops at a NUL byte: a file that holds one is refused, at
// the NUL's place, rather than read up to it.
TEST(SceneFileBytes, NulByteIsRefusedWhereItIs) {
  test_support::ContentFolder content;
  eng::World world;
  // The NUL is added as a single char, because a literal with a NUL inside would be cut there when
  // converted to std::string. The text before it is a complete scene, so a reader that stopped at
  // the NUL would see nothing wrong.
  std::string text =
      std::string("{\"objects\": [{\"name\": \"Cat\"}]}\n") + '\0' + "{\"objects\": [{\"name\": \"Dog\"}]}";
  std::string file = content.Write("scenes/nul.json", text);
  auto& files = world.GetService<eng::SceneFiles>();
  files.SetContentRoot(content.root());
  std::string err = files.Load({-1, "nul", file});
  EXPECT_NE(err.find(file + ":2:1: a NUL byte in the file"), std::string::npos) << err;
  // Cat stands before the NUL and would exist if the first part had been loaded.
  EXPECT_EQ(world.FindNamed("Cat"), nullptr);
}

}  // namespace

namespace {

// Five templates, each placing the next six times: 6^5 objects from one
// placement. A load may make only so many objects; past that it is an error
// and the world is as it was.
TEST(SceneObjectLimit, FanOutOfTemplatesIsRefusedAndNothingIsKept) {
  test_support::ContentFolder content;
  // F0 to F4 get six children each. One copy of F0 would be 1 + 6 + 36 + 216 + 1296 + 7776 = 9331
  // objects.
  for (int i = 0; i < 5; ++i) {
    std::string children;
    // The comma goes in front of each child but the first, since JSON allows none after the last.
    // The names C0 to C5 keep siblings apart.
    for (int k = 0; k < 6; ++k)
      children += std::string(k ? ", " : "") + "{\"template\": \"F" + std::to_string(i + 1) + "\", \"name\": \"C" +
                  std::to_string(k) + "\"}";
    content.Write("templates/F" + std::to_string(i) + ".json", "{\"children\": [" + children + "]}");
  }
  // F5 is an empty but valid template that ends the fan; without it the load would fail on a
  // missing file.
  content.Write("templates/F5.json", "{}");
  // Keep is part of the refused file here, unlike in the cases above, so it has to disappear as
  // well.
  std::string file = content.Write("scenes/fan.json", R"({"objects": [{"name": "Keep"}, {"template": "F0"}]})");
  eng::World world;
  auto& files = world.GetService<eng::SceneFiles>();
  files.SetContentRoot(content.root());
  // Low enough for the fan of 9331 to go past it, and small enough to keep the test quick.
  files.SetObjectLimit(2000);
  std::string err = files.Load({-1, "fan", file});
  EXPECT_NE(err.find("this load would make more than 2000 objects"), std::string::npos) << err;
  EXPECT_NE(err.find(file), std::string::npos) << err;
  // A frame runs before the count, so objects left for a later step would be seen.
  world.Frame(1 / 60.0f);
  EXPECT_TRUE(world.AllObjects().empty()) << world.AllObjects().size() << " objects left";
  EXPECT_TRUE(files.LoadedTemplates().empty());

  // The same service is used again, which shows that a refused load does not spoil the next one.
  files.SetObjectLimit(eng::SceneFiles::kDefaultObjectLimit);
  // F3 holds six F4, each holding six F5: 43 objects in the placed copy.
  std::string small = content.Write("scenes/small.json", R"({"objects": [{"template": "F3"}]})");
  EXPECT_EQ(files.Load({-1, "small", small}), "") << "6 * 6 + 6 + 1 objects are fine";
  // AllObjects counts the templates too: 43 placed, 43 for F3, 7 for F4 and 1 for F5, 94 in all.
  // F4 and F5 are each built once, however often they are placed.
  EXPECT_EQ(world.AllObjects().size(), 1u + 6 + 36 + (1 + 6 + 36) + 1 + 6 + 1) << "the placed copy and the templates";
}

}  // namespace
