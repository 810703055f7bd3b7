// Lights and the scene environment as scene files set them, and which
// environment the renderer uses.
#include "render_fixture.h"

using eng::Color;

// Sets component fields by name from JSON values, as a scene file would, and checks the typed
// members that result. LoadField returns an empty string on success and an error text otherwise.
// For the environment, the values are then followed into CurrentEnvironment, which falls back to
// the render service's own settings when no live SceneLook exists.
TEST(Environment, TheFirstLiveSceneLookWinsOverTheRenderersOwn) {
  eng::World world;
  auto& renderer = world.GetService<eng::RenderService>();
  renderer.environment.ambientLight = {0.1f, 0.2f, 0.3f, 1};
  EXPECT_EQ(renderer.CurrentEnvironment().ambientLight, Color(0.1f, 0.2f, 0.3f, 1)) << "no component: the service's";

  render_test::TestContext ctx(world, ".");
  auto* rs = world.CreateObject("Environment")->Attach<eng::SceneLook>();
  // A new component starts from the engine's defaults, not from the ambient light set on the
  // service above.
  EXPECT_EQ(rs->ambientLight, eng::DefaultEnvironmentSettings().ambientLight);
  struct Field {
    const char* name;
    eng::Json value;
  } fields[] = {{"fog", true},
                {"fogMode", "Linear"},
                {"fogColor", {0.5, 0.6, 0.7}},
                {"fogStartDistance", 10},
                {"fogEndDistance", 80},
                {"fogDensity", 0.05},
                {"ambientLight", {0.4, 0.4, 0.4}},
                {"skyColor", {0, 0, 1}},
                {"horizonColor", {1, 1, 1}},
                {"groundColor", {0.2, 0.2, 0.2}}};
  for (const Field& f : fields) EXPECT_EQ(render_test::LoadField(*rs, f.name, f.value, ctx), "") << f.name;
  // What is written back reads in again to the same values (each name is wired to its own member).
  auto* copy = world.CreateObject("Copy")->Attach<eng::SceneLook>();
  for (const Field& f : fields) {
    EXPECT_EQ(render_test::LoadField(*copy, f.name, render_test::SaveField(*rs, f.name), ctx), "") << f.name;
    EXPECT_EQ(render_test::SaveField(*copy, f.name), render_test::SaveField(*rs, f.name)) << f.name;
  }
  // If both names led to one member, the round trip above would still agree. The loaded 10 and 80
  // must stay different.
  EXPECT_NE(render_test::SaveField(*rs, "fogStartDistance"), render_test::SaveField(*rs, "fogEndDistance"));
  // Leaves `rs` as the only live component, so disabling it later has to bring back the service's
  // settings and not the copy's.
  copy->sceneObject()->SetActiveOwn(false);

  eng::EnvironmentSettings env = renderer.CurrentEnvironment();
  EXPECT_TRUE(env.fog);
  EXPECT_EQ(env.fogMode, eng::FogMode::Linear);
  EXPECT_EQ(env.fogColor, Color(0.5f, 0.6f, 0.7f, 1));
  EXPECT_EQ(env.fogEndDistance, 80);
  EXPECT_EQ(env.ambientLight, Color(0.4f, 0.4f, 0.4f, 1));
  // An unknown name is refused with a message that lists accepted ones.
  EXPECT_NE(render_test::LoadField(*rs, "fogMode", "Thick", ctx).find("ExponentialSquared"), std::string::npos);

  rs->SetEnabled(false);
  EXPECT_EQ(renderer.CurrentEnvironment().ambientLight, Color(0.1f, 0.2f, 0.3f, 1)) << "a disabled one is ignored";
}

// The defaults are checked first, so Point and Soft below can only come from the loaded fields.
TEST(LightFields, SceneFilesSetTypeColourAndShadows) {
  eng::World world;
  render_test::TestContext ctx(world, ".");
  auto* light = world.CreateObject("Lamp")->Attach<eng::Light>();
  EXPECT_EQ(light->type, eng::LightType::Directional);
  EXPECT_EQ(light->shadows, eng::LightShadows::None);
  EXPECT_EQ(render_test::LoadField(*light, "type", "Point", ctx), "");
  EXPECT_EQ(render_test::LoadField(*light, "shadows", "Soft", ctx), "");
  // Three numbers are enough for a colour; alpha becomes 1.
  EXPECT_EQ(render_test::LoadField(*light, "color", {1, 0.9, 0.8}, ctx), "");
  EXPECT_EQ(render_test::LoadField(*light, "intensity", 2, ctx), "");
  EXPECT_EQ(render_test::LoadField(*light, "range", 25, ctx), "");
  EXPECT_EQ(light->type, eng::LightType::Point);
  EXPECT_EQ(light->shadows, eng::LightShadows::Soft);
  EXPECT_EQ(light->color, Color(1, 0.9f, 0.8f, 1));
  EXPECT_EQ(light->intensity, 2);
  EXPECT_EQ(light->range, 25);
  EXPECT_NE(render_test::LoadField(*light, "type", "Spot", ctx).find("Directional"), std::string::npos);
  EXPECT_NE(render_test::LoadField(*light, "intensity", "bright", ctx), "");
}
