// Materials per object (changing one object's material never changes another
// that shared it, nor a copy made by Copy), material fields in scene
// files, and the order in which a camera draws what it sees.
#include "render_fixture.h"

using eng::Color;
using eng::Material;
using eng::MeshView;

namespace {

// The view comes back without a material, and no mesh is set here. The draw list test counts on a
// fresh view having a mesh already, since it must null the mesh to get an object without one.
MeshView* MakeMeshView(eng::World& world, const std::string& name, eng::Vec3 at = {0, 0, 0}) {
  auto* o = world.CreateObject(name);
  o->transform().localPosition = at;
  return o->Attach<MeshView>();
}

}  // namespace

TEST(MaterialInstances, ChangingOneObjectsMaterialLeavesTheOthersThatSharedIt) {
  eng::World world;
  auto shared = std::make_shared<Material>();
  shared->name = "fur";
  shared->color = Color::Red();
  auto* a = MakeMeshView(world, "a");
  auto* b = MakeMeshView(world, "b");
  a->baseMaterial = shared;
  b->baseMaterial = shared;
  EXPECT_FALSE(a->hasOwnMaterial());

  // material() is the accessor for writing: its first call puts a copy of the shared material in
  // a's baseMaterial, so the write lands on that copy. The name "fur" checked below shows it is a
  // copy and not a blank material.
  a->material().color = {0, 0, 1, 0.5f};
  EXPECT_TRUE(a->hasOwnMaterial());
  EXPECT_NE(a->baseMaterial, shared);
  EXPECT_EQ(shared->color, Color::Red());
  // b is read through drawMaterial(), which makes no instance. Calling material() here would give
  // b its own copy and break the two checks that follow.
  EXPECT_EQ(b->drawMaterial().color, Color::Red());
  EXPECT_EQ(b->baseMaterial, shared);
  EXPECT_FALSE(b->hasOwnMaterial());
  EXPECT_EQ(a->drawMaterial().color, Color(0, 0, 1, 0.5f));
  EXPECT_EQ(a->material().name, "fur");

  Material* first = &a->material();
  EXPECT_EQ(&a->material(), first) << "later calls give the same instance";
  EXPECT_FALSE(a->material().IsInstanceOf(b));

  // Handing the shared material back: the next material() copies it again.
  a->baseMaterial = shared;
  EXPECT_FALSE(a->hasOwnMaterial());
  a->material().color = Color::Green();
  EXPECT_EQ(shared->color, Color::Red());

  // A copy of an instance belongs to no one.
  Material copy = a->material();
  EXPECT_FALSE(copy.IsInstanceOf(a));
  EXPECT_EQ(copy.color, Color::Green());

  // Without any material, material() gives a new white one.
  auto* c = MakeMeshView(world, "c");
  // drawMaterial() has to come before material() here, because the second call stores an instance
  // and the case of no material at all would be gone.
  EXPECT_EQ(c->drawMaterial().color, Color::White());
  EXPECT_EQ(c->material().color, Color::White());
  EXPECT_TRUE(c->hasOwnMaterial());
}

TEST(MaterialInstances, ACopySharesABaseMaterialButNeverAnObjectsOwn) {
  eng::World world;
  auto shared = std::make_shared<Material>();
  shared->color = {0.5f, 0.5f, 0.5f, 1};
  auto* plain = MakeMeshView(world, "rat");
  plain->baseMaterial = shared;
  auto* faded = MakeMeshView(world, "ghost");
  faded->baseMaterial = shared;
  // Only alpha changes, so the ghost's own instance is (0.5, 0.5, 0.5, 0.25) while the shared
  // material keeps alpha 1.
  faded->material().color.a = 0.25f;

  auto* plain_copy = world.Copy(plain->sceneObject())->Get<MeshView>();
  auto* faded_copy = world.Copy(faded->sceneObject())->Get<MeshView>();
  ASSERT_TRUE(plain_copy && faded_copy);

  EXPECT_EQ(plain_copy->baseMaterial, shared) << "a shared material stays shared";
  EXPECT_NE(faded_copy->baseMaterial, faded->baseMaterial) << "an object's own instance is copied";
  EXPECT_EQ(faded_copy->drawMaterial().color.a, 0.25f);

  // The copies were taken before these writes, so each write tests one direction: first original
  // to copy, then copy to original. The original ends as the shared grey with the alpha of 1 set
  // here.
  faded->material().color.a = 1;
  EXPECT_EQ(faded_copy->drawMaterial().color.a, 0.25f) << "the copy does not follow the original";
  faded_copy->material().color = Color::Red();
  EXPECT_EQ(faded->drawMaterial().color, Color(0.5f, 0.5f, 0.5f, 1));
  // This copy still holds the shared pointer, so material() must split it off before the green is
  // written.
  plain_copy->material().color = Color::Green();
  EXPECT_EQ(shared->color, Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(plain->drawMaterial().color, Color(0.5f, 0.5f, 0.5f, 1));
}

TEST(MaterialFields, SceneFilesDescribeTheMaterialInline) {
  eng::World world;
  render_test::TestContext ctx(world, ".");
  auto* r = MakeMeshView(world, "box");
  eng::Json good = {{"color", {1, 0, 0, 0.5}}, {"tiling", {2, 3}},  {"offset", {0.5, 0}}, {"lit", false},
                    {"name", "glass"},         {"texture", nullptr}};
  // LoadField returns the error text, and an empty string means the field was set.
  ASSERT_EQ(render_test::LoadField(*r, "material", good, ctx), "");
  ASSERT_TRUE(r->baseMaterial);
  const Material& m = *r->baseMaterial;
  EXPECT_EQ(m.color, Color(1, 0, 0, 0.5f));
  EXPECT_TRUE(m.IsTransparent());
  EXPECT_EQ(m.textureScale, eng::Vec2(2, 3));
  EXPECT_EQ(m.textureOffset, eng::Vec2(0.5f, 0));
  EXPECT_FALSE(m.lit);
  EXPECT_EQ(m.name, "glass");
  eng::Json saved = render_test::SaveField(*r, "material");
  EXPECT_EQ(saved["name"], "glass");
  EXPECT_EQ(saved["lit"], false);
  EXPECT_TRUE(saved["texture"].is_null());

  // Holding the old material keeps its address from being reused, so the pointer comparison in the
  // loop proves that a refused value left the field alone.
  auto keep = r->baseMaterial;
  struct Bad {
    eng::Json value;
    const char* why;
  } bad[] = {
      {{{"color", "red"}}, "material color"},
      {{{"texture", 5}}, "material texture"},
      {{{"texture", "no-such-texture"}}, "no-such-texture.png"},
      {{{"shine", 1}}, "material shine: unknown key"},
      {"glass", "expected a material"},
  };
  for (const Bad& c : bad) {
    std::string err = render_test::LoadField(*r, "material", c.value, ctx);
    EXPECT_NE(err.find(c.why), std::string::npos) << c.value.dump() << ": " << err;
    EXPECT_EQ(r->baseMaterial, keep);
  }
  // A null value is no error: it clears the field.
  EXPECT_EQ(render_test::LoadField(*r, "material", nullptr, ctx), "");
  EXPECT_FALSE(r->baseMaterial);
}

TEST(DrawList, OpaqueNearToFarThenSeeThroughFarToNearOnlyWhatTheCameraSees) {
  eng::World world;
  auto* cam_obj = world.CreateObject("cam");
  cam_obj->tag = "MainCamera";
  auto* cam = cam_obj->Attach<eng::Camera>();
  auto& renderer = world.GetService<eng::RenderService>();

  // The camera sits unturned at the origin and looks along +z. The opaque objects lie at depths 5,
  // 10 (the big one) and 20, and the see-through ones at 6 and 15, which are listed in reverse.
  MakeMeshView(world, "near", {0, 0, 5});
  MakeMeshView(world, "far", {1, 0, 20});
  auto* faded_near = MakeMeshView(world, "faded near", {-1, 0, 6});
  // An alpha below 1 moves the object to the see-through group, and material() keeps the fade to
  // this one view.
  faded_near->material().color.a = 0.5f;
  auto* faded_far = MakeMeshView(world, "faded far", {0, 1, 15});
  faded_far->material().color.a = 0.1f;
  MakeMeshView(world, "behind", {0, 0, -10});
  MakeMeshView(world, "off to the side", {100, 0, 5});
  MakeMeshView(world, "beyond far plane", {0, 0, 2000});
  MakeMeshView(world, "disabled", {0, 0, 7})->SetEnabled(false);
  MakeMeshView(world, "inactive", {0, 0, 8})->sceneObject()->SetActiveOwn(false);
  MakeMeshView(world, "no mesh", {0, 0, 9})->mesh = nullptr;
  // Partly in view: a big object whose centre is just off screen still draws.
  MakeMeshView(world, "big", {13, 0, 10})->sceneObject()->transform().localScale = {6, 6, 6};

  // The list is built afresh on each call, so changes made between calls show up in the next
  // result.
  auto names = [&] {
    std::vector<std::string> out;
    for (const eng::DrawItem& d : renderer.BuildDrawList(*cam)) out.push_back(d.renderer->sceneObject()->name);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"near", "big", "far", "faded far", "faded near"}));

  // Fading back in makes it opaque again; turning the camera changes what is seen.
  faded_far->material().color.a = 1;
  // The order follows depth along the view, 10, 15, 20. Straight distance between centres would
  // put "faded far" (about 15.0) ahead of "big" (about 16.4).
  EXPECT_EQ(names(), (std::vector<std::string>{"near", "big", "faded far", "far", "faded near"}));
  cam_obj->transform().localRotation = eng::Euler(0, 180, 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"behind"}));
}
