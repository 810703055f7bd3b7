// Sizes, radii and resolutions a designer sets on the UI are refused when
// the scene loads if the GUI could not draw them, naming the range; the
// field keeps its value.
#include <gtest/gtest.h>

#include "engine/reflect.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "support/load_context.h"

namespace {

// Runs a table of JSON values through the reflected fields of UI components, with one test body
// for the whole table. A row names a component, one of its fields, a JSON value and a piece of the
// expected error. The body attaches the component to a fresh object, notes how the field saves,
// loads the value and then compares the field's saved form again. With an empty error the field
// must now save as the given value; otherwise the message must contain the given piece and the
// field must save as before.
struct RangeCase {
  const char* name;
  const char* component;
  const char* field;
  const char* value;  // JSON
  const char* error;  // "" when the value is taken
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RangeCase; without it a failing row is printed as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class UiRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(UiRangeTest, RefusedOutsideTheRangeKeptInside) {
  const RangeCase& c = GetParam();
  eng::World world;
  eng::SceneObject* o = world.CreateObject("Menu");
  eng::Component* comp = o->AttachByName(c.component);
  ASSERT_NE(comp, nullptr);
  const eng::FieldInfo* f = comp->classInfo()->FindField(c.field);
  ASSERT_NE(f, nullptr);
  test_support::WorldLoadContext ctx(world, "");
  eng::Json before = f->save(*comp);
  std::string err = f->load(*comp, eng::Json::parse(c.value), ctx);
  if (*c.error == 0) {
    EXPECT_EQ(err, "");
    EXPECT_EQ(f->save(*comp), eng::Json::parse(c.value));
  } else {
    // Matched as a substring, so a row may quote only the part of the message it cares about.
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_EQ(f->save(*comp), before) << "a refused value leaves the field as it was";
  }
}

// In a field of two numbers the message points at the bad one: [5e9, 100] fails at item 0, [0,
// -2e7] at item 1. Fields marked "(or 0)" take zero besides their range, which is why a designSize
// of [0, 0] loads while 1e-30 is refused.
INSTANTIATE_TEST_SUITE_P(
    Ui, UiRangeTest,
    testing::Values(
        RangeCase{"HugeBoxSize", "UiBox", "extraSize", "[5e9, 100]",
                  "item 0: 5000000000.0 is outside -1000000.0..1000000.0"},
        RangeCase{"HugeOffset", "UiBox", "offset", "[0, -2e7]", "item 1: -20000000.0 is outside"},
        RangeCase{"HugeAnchor", "UiBox", "anchorHigh", "[1, 1e10]", "item 1: 10000000000.0 is outside -100.0..100.0"},
        RangeCase{"BoxSizeTaken", "UiBox", "extraSize", "[640, 480]", ""},
        RangeCase{"TinyDesignSize", "UiRoot", "designSize", "[1e-30, 720]",
                  "item 0: 1e-30 is outside 1.0..100000.0 (or 0)"},
        RangeCase{"DesignSizeZeroTaken", "UiRoot", "designSize", "[0, 0]", ""},
        RangeCase{"DesignSizeTaken", "UiRoot", "designSize", "[1280, 720]", ""},
        RangeCase{"MatchBeyondOne", "UiRoot", "matchHeight", "2", "2.0 is outside 0.0..1.0"},
        RangeCase{"HugeStickRadius", "TouchStick", "radius", "1e10", "10000000000.0 is outside 1.0..100000.0 (or 0)"},
        RangeCase{"NegativeStickRadius", "TouchStick", "radius", "-5", "is outside 1.0..100000.0"},
        RangeCase{"StickRadiusTaken", "TouchStick", "radius", "120", ""},
        RangeCase{"HugeStickMillimetres", "TouchStick", "radiusMillimetres", "500",
                  "500.0 is outside 1.0..200.0 (or 0)"},
        RangeCase{"StickMillimetresTaken", "TouchStick", "radiusMillimetres", "12", ""},
        RangeCase{"HugeFontSize", "Text", "fontSize", "100000", "100000.0 is outside 1.0..1000.0 (or 0)"},
        RangeCase{"WrongTypeStillSaysSo", "UiBox", "extraSize", "\"big\"", "expected"}),
    [](const testing::TestParamInfo<RangeCase>& i) { return std::string(i.param.name); });

}  // namespace
