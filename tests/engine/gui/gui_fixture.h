// A headless world with the GUI service, and the finger moves the tests make
// with eng::Input's pointer (what a headless script does).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/gui.h"
#include "engine/reflect.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "support/load_context.h"

namespace guitest {

using TestContext = test_support::WorldLoadContext;

// Sets a registered field from its scene-file JSON; fails the test on an error.
inline void SetField(eng::Component& c, const std::string& field, const eng::Json& value, eng::LoadContext& ctx) {
  const eng::FieldInfo* f = c.classInfo() ? c.classInfo()->FindField(field) : nullptr;
  ASSERT_NE(f, nullptr) << c.ClassName() << " has no field " << field;
  std::string err = f->load(c, value, ctx);
  ASSERT_EQ(err, "") << c.ClassName() << "." << field;
}

class GuiTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  GuiTest() { world.device().SetScreenSize(800, 600); }

  void Frame() { world.Frame(kDt); }
  // Finger down at `p`, one frame.
  void Down(eng::Vec2 p) {
    world.input.SetPointer(p);
    world.input.SetPointerButton(0, true);
    Frame();
  }
  // Finger (still down) moved to `p`, one frame.
  void MoveTo(eng::Vec2 p) {
    world.input.SetPointer(p);
    Frame();
  }
  // Finger up at `p`, one frame.
  void Up(eng::Vec2 p) {
    world.input.SetPointer(p);
    world.input.SetPointerButton(0, false);
    Frame();
  }
  void Tap(eng::Vec2 p) {
    Down(p);
    Up(p);
  }

  eng::World world;
  eng::GuiService& gui = world.GetService<eng::GuiService>();
  TestContext ctx{world, "/nonexistent-content"};
};

}  // namespace guitest
