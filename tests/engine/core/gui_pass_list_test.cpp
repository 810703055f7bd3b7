// GUI passes go only to components whose class has an OnGuiPass step, as
// known when the class registers; an unregistered class is asked every pass.
// Among those that get them, the order stays the order they were made in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect.h"
#include "engine/world.h"

namespace {

std::vector<std::string>* passes = nullptr;

struct Drawn : eng::Component {
  std::string id;
  void OnGuiPass() override { passes->push_back(id); }
};
// Its OnGuiPass is its base's.
struct DrawnToo : Drawn {};
struct Plain : eng::Component {
  void OnFrame() override {}
};
// Not registered: it is asked.
struct Loose : eng::Component {
  std::string id;
  void OnGuiPass() override { passes->push_back(id); }
};

const bool kRegistered = [] {
  eng::RegisterComponent<Drawn>("GuiPassListDrawn", [](auto&) {});
  eng::RegisterComponent<DrawnToo>("GuiPassListDrawnToo", [](auto&) {});
  eng::RegisterComponent<Plain>("GuiPassListPlain", [](auto&) {});
  return true;
}();

TEST(GuiPassList, TheRegistrationKnowsWhichClassesHaveTheStep) {
  ASSERT_TRUE(kRegistered);
  struct Case {
    const char* name;
    bool guiPass;
  };
  for (const Case& c :
       {Case{"GuiPassListDrawn", true}, Case{"GuiPassListDrawnToo", true}, Case{"GuiPassListPlain", false}}) {
    const eng::ClassInfo* info = eng::Registry::Get().Find(c.name);
    ASSERT_NE(info, nullptr) << c.name;
    EXPECT_EQ(info->guiPass, c.guiPass) << c.name;
  }
}

TEST(GuiPassList, PassesReachEveryClassWithTheStepInTheOrderMadeAndNoneOnceDestroyed) {
  ASSERT_TRUE(kRegistered);
  std::vector<std::string> seen;
  passes = &seen;
  {
    eng::World world;
    world.CreateObject("a")->Attach<Drawn>()->id = "a";
    for (int i = 0; i < 3; ++i) world.CreateObject("plain")->Attach<Plain>();
    world.CreateObject("b")->Attach<Loose>()->id = "b";
    eng::SceneObject* gone = world.CreateObject("c");
    gone->Attach<DrawnToo>()->id = "c";
    world.CreateObject("d")->Attach<Drawn>()->id = "d";
    world.Frame(0.02f);  // no GUI service: the world runs one pass itself
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d"}));
    seen.clear();
    world.Destroy(gone);
    world.Frame(0.02f);  // still there in this frame's pass; gone at its end
    world.Frame(0.02f);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d", "a", "b", "d"}));
  }
  passes = nullptr;
}

}  // namespace
