// Broken scene files: every kind of mistake gets one message that names the
// file, the object and the field, and the world is left exactly as it was
// (no new objects, nothing woke, no template kept).
#include "engine/scene/content_folder.h"
#include "engine/scene_file.h"
#include "test_components.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using scene_test::Mover;

struct ErrorCase {
  const char* name;
  const char* scene;
  std::vector<std::pair<std::string, std::string>> templates;  // name -> file text
  std::vector<std::string> expect;                             // parts of the message
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SceneErrorTest : public testing::TestWithParam<ErrorCase> {
 protected:
  test_support::ContentFolder content;
  eng::World world;
};

TEST_P(SceneErrorTest, NamesFileObjectAndFieldAndLeavesWorldAlone) {
  const ErrorCase& c = GetParam();
  for (auto& [name, text] : c.templates) content.Write("templates/" + name + ".json", text);
  std::string file = content.Write("scenes/broken.json", c.scene);
  auto& files = world.GetService<eng::SceneFiles>();
  files.SetContentRoot(content.root());

  // Something already in the world that must survive untouched.
  eng::SceneObject* keep = world.CreateObject("Keep");
  keep->Attach<Mover>();
  std::vector<eng::SceneObject*> before = world.AllObjects();
  int awakes_before = Mover::awakes;

  std::string err = files.Load({-1, "broken", file});
  ASSERT_FALSE(err.empty()) << "a broken file loaded";
  EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
  EXPECT_NE(err.find(file), std::string::npos) << err;
  for (auto& part : c.expect) EXPECT_NE(err.find(part), std::string::npos) << "missing \"" << part << "\" in: " << err;

  EXPECT_EQ(world.AllObjects(), before) << err;
  EXPECT_EQ(Mover::awakes, awakes_before) << "a component of the broken file woke";
  EXPECT_TRUE(files.LoadedTemplates().empty());
  // The world still runs.
  world.Frame(1 / 60.0f);
  EXPECT_EQ(world.AllObjects(), before);
}

// 101 levels of children: "L0" holds "L1" holds ... "L100".
std::string DeepScene() {
  std::string s = "{\"objects\": [";
  for (int i = 0; i <= 100; ++i) s += "{\"name\": \"L" + std::to_string(i) + "\", \"children\": [";
  for (int i = 0; i <= 100; ++i) s += "]}";
  return s + "]}";
}
const std::string kDeepScene = DeepScene();

const char* kRat = R"({"components": [{"type": "Mover", "fields": {"speed": 3}}], "children": [{"name": "Eyes"}]})";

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
