// The names the on-screen controls feed (axes, buttons, keys) are checked
// when the scene loads: a misspelt one is refused with the file, the object,
// the component and field, the near miss and the known names, and nothing of
// the scene is kept. A control with a typing mistake would otherwise load
// and do nothing when pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect.h"
#include "engine/scene/content_folder.h"
#include "engine/scene_file.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace {

struct NameCase {
  const char* name;
  const char* component;
  const char* field;
  const char* value;                // the name written in the file
  std::vector<std::string> expect;  // parts of the error; empty when the name is taken
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class TouchNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(TouchNameTest, UnknownNamesAreRefusedAtLoadKnownOnesTaken) {
  const NameCase& c = GetParam();
  test_support::ContentFolder content;
  eng::Json scene = {
      {"objects",
       {{{"name", "Controls"},
         {"children",
          {{{"name", "Pad"}, {"components", {{{"type", c.component}, {"fields", {{c.field, c.value}}}}}}}}}}}}};
  std::string file = content.Write("scenes/controls.json", scene.dump(1));
  eng::World world;
  auto& files = world.GetService<eng::SceneFiles>();
  files.SetContentRoot(content.root());

  std::string err = files.Load({-1, "controls", file});
  if (c.expect.empty()) {
    ASSERT_EQ(err, "");
    eng::SceneObject* pad = world.FindByPath("Controls/Pad");
    ASSERT_NE(pad, nullptr);
    eng::Component* comp = nullptr;
    for (auto& owned : pad->components())
      if (owned->classInfo()->name == c.component) comp = owned.get();
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->classInfo()->FindField(c.field)->save(*comp), eng::Json(c.value));
    return;
  }
  ASSERT_NE(err, "") << "the name " << c.value << " was taken";
  for (const std::string& part : std::vector<std::string>{
           file, "Controls/Pad", std::string("component '") + c.component, std::string("field '") + c.field + "'"})
    EXPECT_NE(err.find(part), std::string::npos) << "missing \"" << part << "\" in: " << err;
  for (const std::string& part : c.expect)
    EXPECT_NE(err.find(part), std::string::npos) << "missing \"" << part << "\" in: " << err;
  EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
  EXPECT_TRUE(world.AllObjects().empty()) << "the refused scene left objects behind";
}

INSTANTIATE_TEST_SUITE_P(
    Controls, TouchNameTest,
    testing::Values(
        // Names the shipped scenes use, and the rest of the known ones.
        NameCase{"JumpButton", "TouchButton", "button", "Jump", {}},
        NameCase{"FireButton", "TouchButton", "button", "Fire1", {}},
        NameCase{"SpaceKey", "TouchButton", "key", "space", {}}, NameCase{"LetterKey", "TouchButton", "key", "e", {}},
        NameCase{"FunctionKey", "TouchButton", "key", "f12", {}}, NameCase{"NoKey", "TouchButton", "key", "", {}},
        NameCase{"StickAxis", "TouchStick", "horizontalAxis", "Horizontal", {}},
        NameCase{"DragAxis", "TouchDragArea", "axisY", "Mouse Y", {}},
        NameCase{"DragButton", "TouchDragArea", "button", "Fire2", {}},
        // Typing mistakes: a near miss when there is one, always the known names.
        NameCase{"ButtonNearMiss",
                 "TouchButton",
                 "button",
                 "Jmup",
                 {"unknown button 'Jmup' (did you mean 'Jump'?); buttons: Jump, Fire1, Fire2"}},
        NameCase{"ButtonFarOff",
                 "TouchButton",
                 "button",
                 "Crouch",
                 {"unknown button 'Crouch'; buttons: Jump, Fire1, Fire2"}},
        NameCase{"KeyInCapitals",
                 "TouchButton",
                 "key",
                 "Space",
                 {"unknown key 'Space' (did you mean 'space'?", "keys: a..z"}},
        NameCase{"KeyNearMiss", "TouchButton", "key", "escpe", {"unknown key 'escpe' (did you mean 'escape'?)"}},
        NameCase{"KeyFarOff", "TouchButton", "key", "hyper", {"unknown key 'hyper'; keys: a..z, 0..9, f1..f12, space"}},
        NameCase{"StickAxisNearMiss",
                 "TouchStick",
                 "verticalAxis",
                 "Vertcal",
                 {"unknown axis 'Vertcal' (did you mean 'Vertical'?); axes: Vertical, Horizontal, Mouse X"}},
        NameCase{"StickAxisWrongCase", "TouchStick", "horizontalAxis", "horizontal", {"(did you mean 'Horizontal'?)"}},
        NameCase{"DragAxisNearMiss",
                 "TouchDragArea",
                 "axisX",
                 "Mouse_X",
                 {"unknown axis 'Mouse_X' (did you mean 'Mouse X'?)"}},
        NameCase{"DragButtonFarOff", "TouchDragArea", "button", "Orbit", {"unknown button 'Orbit'; buttons:"}},
        NameCase{"ControlBytesEscaped", "TouchButton", "button", "Ju\x1b[2Jmp", {"unknown button 'Ju\\x1b[2Jmp'"}}),
    [](const testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

}  // namespace
