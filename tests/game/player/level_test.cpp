// The shipped test level loads and plays: the cat and its camera are wired
// as the game expects, its clips exist, the props are set up to be pushed
// and paid for, the cat wears the look chosen on the cat screen, and the cat
// walks, turns the camera's way and pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/model.h"
#include "engine/physics.h"
#include "engine/scene_file.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/menus/cat_select_check.h"
#include "game/player/arpg_camera_controller.h"
#include "game/player/cube_check.h"
#include "game/player/hit_car.h"
#include "game/player/push_objects.h"
#include "game/player/tp_controller.h"
#include "game/player/tp_motor.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class TestLevel : public testing::Test {
 protected:
  void SetUp() override {
    game::ResetGameWide();
    BeforeLoad();
    world.log.SetCapture(true);
    prefs = std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory());
    world.SetPrefs(prefs);
    ASSERT_EQ(eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings()), "");
    const eng::SceneEntry* scene = world.FindScene("test_level");
    ASSERT_NE(scene, nullptr) << "test_level is in content/scenes.json";
    ASSERT_EQ(world.SwitchSceneNow(*scene), "");
    cat = world.FindTagged("Player");
    ASSERT_NE(cat, nullptr);
  }
  void TearDown() override { game::ResetGameWide(); }
  virtual void BeforeLoad() {}
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }

  eng::World world;
  std::shared_ptr<eng::PrefStore> prefs;
  eng::SceneObject* cat = nullptr;
};

TEST_F(TestLevel, TheCatCarriesEverythingTheGameLooksFor) {
  EXPECT_NE(cat->Get<eng::Walker>(), nullptr);
  EXPECT_NE(cat->Get<game::PushObjects>(), nullptr);
  EXPECT_EQ(game::TP_Controller::Instance.Get(), cat->Get<game::TP_Controller>());
  EXPECT_EQ(game::TP_Motor::Instance.Get(), cat->Get<game::TP_Motor>());
  EXPECT_EQ(game::TP_Controller::CharacterController.Get(), cat->Get<eng::Walker>());

  auto* animation = cat->Get<eng::ClipPlayer>();
  ASSERT_NE(animation, nullptr);
  auto* controller = cat->Get<game::TP_Controller>();
  for (const std::string& clip : {controller->run, controller->idle, controller->jump, std::string("A_idle")})
    EXPECT_NE(animation->Track(clip), nullptr) << clip;

  eng::SceneObject* camera = world.FindTagged("MainCamera");
  ASSERT_NE(camera, nullptr);
  auto* follow = camera->Get<game::ARPGCameraController>();
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->target.Get(), cat);
  EXPECT_TRUE(follow->mySlider && follow->mySlider2 && follow->mySlider3);
  EXPECT_TRUE(follow->fadeObjects);

  eng::SceneObject* car = world.FindNamed("Car");
  ASSERT_NE(car, nullptr);
  ASSERT_NE(car->Get<game::HitCar>(), nullptr);
  EXPECT_NE(car->Get<game::HitCar>()->cat.Get(), nullptr) << "the car has something to copy";
  eng::SceneObject* cube = world.FindNamed("Cube");
  ASSERT_NE(cube, nullptr);
  ASSERT_NE(cube->Get<game::CubeCheck>(), nullptr);
  EXPECT_EQ(cube->Get<game::CubeCheck>()->cameraMy.Get(), camera);
  for (const char* control : {"UiRoot/Stick", "UiRoot/JumpButton", "UiRoot/HighJumpButton", "UiRoot/DragArea"})
    EXPECT_NE(world.FindByPath(control), nullptr) << control;

  for (const char* name :
       {"ContainerLaundry", "Laundry_detergent", "Props", "Iron_LOD_0", "Plant_1_LOD_0", "Plant_1"}) {
    eng::SceneObject* prop = world.FindNamed(name);
    ASSERT_NE(prop, nullptr) << name;
    auto* body = prop->Get<eng::Body>();
    ASSERT_NE(body, nullptr) << name;
    EXPECT_TRUE(body->kinematic) << name;
    bool has_trigger = false;
    for (auto* c : prop->GetAll<eng::Shape>()) has_trigger = has_trigger || c->isZone;
    EXPECT_TRUE(has_trigger) << name;
  }
}

TEST_F(TestLevel, PlaysWithoutComplaints) {
  world.input.SetAxis("Vertical", 1);
  Frames(120);
  // Every line is one the game writes while it plays as it should; anything
  // else (a missing clip, a camera without a target, a field that did not
  // load) is a complaint.
  const std::vector<std::regex> kPlayLines = {
      std::regex(R"(moveSpeed-?[0-9]+(\.[0-9]+)?)"),  // every frame (the motor)
      std::regex("IsGrounded(True|False)"),           // every frame (the controller)
  };
  for (const std::string& line : world.log.captured()) {
    bool known = std::any_of(kPlayLines.begin(), kPlayLines.end(),
                             [&](const std::regex& r) { return std::regex_match(line, r); });
    EXPECT_TRUE(known) << "unexpected log line: " << line;
  }
  EXPECT_GT(cat->transform().position().z, 2) << "the cat walks away from the camera";
}

TEST_F(TestLevel, TheCatSlidesOffTheSteepSlopeByTheMotorsOwnSlide) {
  // The slope's face looks towards -x and up (60 degrees): its normal is (-0.866, 0.5, 0).
  auto* motor = cat->Get<game::TP_Motor>();
  const eng::Vec3 start(12.4f, 3.2f, -2);
  Frames(1);  // the cat's start place is picked before its first frame; the test moves it after
  cat->transform().SetPosition(start);
  bool slid = false;
  for (int i = 0; i < 120; ++i) {
    world.log.ClearCaptured();
    Frames(1);
    // The speed the motor used this frame, as it logs it ("moveSpeed<k>").
    float k = 0;
    for (const std::string& line : world.log.captured())
      if (line.rfind("moveSpeed", 0) == 0) k = std::stof(line.substr(9));
    // On a grounded frame on the face the slide replaces the movement: the
    // cat moves down the fall line (-x) at the normal's horizontal part times k.
    slid = slid ||
           (k > 0 && std::fabs(motor->MoveVector.x + 0.866f * k) < 0.05f * k && std::fabs(motor->MoveVector.z) < 1e-3f);
  }
  EXPECT_TRUE(slid) << "the slide ray must see the slope, not the cat's own capsule";
  // The slope's foot is at x = 11.8: the cat ends on the flat ground before it.
  EXPECT_LT(cat->transform().position().x, 11.8f) << "off the slope, away from its face";
  EXPECT_LT(cat->transform().position().y, 0.5f);
}

TEST_F(TestLevel, TheShopBehindTheCatIsFadedAtTheStart) {
  Frames(2);
  auto* follow = world.FindTagged("MainCamera")->Get<game::ARPGCameraController>();
  ASSERT_NE(follow->fadedObject(), nullptr);
  EXPECT_EQ(follow->fadedObject()->name, "Shop");
}

TEST_F(TestLevel, WalkingIntoThePropsPushesOneIntoTheCarAndPaysACoin) {
  world.input.SetAxis("Horizontal", -1);
  Frames(20);  // in line with "Props" (x = -2), which is pushed straight ahead
  world.input.SetAxis("Horizontal", 0);
  world.input.SetAxis("Vertical", 1);
  Frames(100);
  world.input.SetAxis("Vertical", 0);
  auto* body = world.FindNamed("Props")->Get<eng::Body>();
  EXPECT_FALSE(body->kinematic);
  EXPECT_GT(world.FindNamed("Props")->transform().position().z, 6);
  EXPECT_GE(prefs->GetInt("Coins"), 1);
  // The prop flies on into the car parked across the street, which leaves a puff.
  Frames(80);
  EXPECT_NE(world.FindNamed("CatPuff"), nullptr);
}

// ---------------------------------------------------------------------------
// The chosen cat's look

struct LookCase {
  const char* name;
  int catCheck;
  const char* look;  // the model the cat ends up wearing
};

class ChosenLook : public TestLevel, public testing::WithParamInterface<LookCase> {
 protected:
  void BeforeLoad() override { game::SelectCatGameWide::catCheck = GetParam().catCheck; }
};

TEST_P(ChosenLook, TheCatWearsTheChosenCatsModel) {
  Frames(2);
  auto* model = cat->Get<eng::Model>();
  auto* check = cat->Get<game::CatSelectCheck>();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(check, nullptr);
  ASSERT_NE(model->model, nullptr);
  EXPECT_EQ(model->model->name, "cat_ginger") << "the parts keep the names the level's clips animate";
  const eng::ModelAsset* look = check->wornLook() ? check->wornLook().get() : model->model.get();
  EXPECT_EQ(look->name, GetParam().look);
  // Every mesh on the cat is one of that look's (the colours are in its vertices).
  std::vector<const eng::Mesh*> look_meshes;
  for (const auto& prims : look->meshes)
    for (const auto& p : prims) look_meshes.push_back(p.mesh.get());
  const std::vector<eng::MeshView*> views = cat->GetAllBelow<eng::MeshView>();
  ASSERT_FALSE(views.empty());
  for (eng::MeshView* v : views)
    EXPECT_NE(std::find(look_meshes.begin(), look_meshes.end(), v->mesh.get()), look_meshes.end())
        << v->sceneObject()->Path();
  // Still the rigged cat: it animates and walks as before, without a word.
  world.input.SetAxis("Vertical", 1);
  Frames(30);
  for (const std::string& line : world.log.captured()) {
    EXPECT_EQ(line.find("CatSelectCheck"), std::string::npos) << line;
    EXPECT_EQ(line.find("ClipPlayer on"), std::string::npos) << line;
  }
  EXPECT_GT(cat->transform().position().z, 0.5f);
}

// The carousel's order: Ginger, Smoke, Snow, Midnight.
INSTANTIATE_TEST_SUITE_P(Table, ChosenLook,
                         testing::Values(LookCase{"Ginger", 0, "cat_ginger"}, LookCase{"Smoke", 1, "cat_tabby"},
                                         LookCase{"Snow", 2, "cat_siamese"}, LookCase{"Midnight", 3, "cat_black"},
                                         LookCase{"PastTheEnd", 4, "cat_ginger"},
                                         LookCase{"Negative", -1, "cat_ginger"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestLevel, ALookOfAnotherRigLeavesTheCatAsItIs) {
  Frames(1);
  auto* model = cat->Get<eng::Model>();
  ASSERT_NE(model, nullptr);
  std::string error;
  auto person = eng::ModelAsset::LoadNamed(CATGAME_CONTENT_DIR, "man_a", &error);
  ASSERT_NE(person, nullptr) << error;
  const auto before = model->model;
  std::vector<const eng::Mesh*> meshes;
  for (eng::MeshView* v : cat->GetAllBelow<eng::MeshView>()) meshes.push_back(v->mesh.get());
  EXPECT_FALSE(game::CatSelectCheck::Dress(*model, person));
  EXPECT_EQ(model->model, before);
  std::vector<const eng::Mesh*> after;
  for (eng::MeshView* v : cat->GetAllBelow<eng::MeshView>()) after.push_back(v->mesh.get());
  EXPECT_EQ(after, meshes);
}

TEST_F(TestLevel, TheLooksFollowTheCatScreensCarouselOrder) {
  std::ifstream in(std::string(CATGAME_CONTENT_DIR) + "/scenes/selection_cat.json");
  std::stringstream text;
  text << in.rdbuf();
  const eng::Json screen = eng::Json::parse(text.str());
  std::vector<std::string> carousel;
  for (const eng::Json& o : screen.at("objects"))
    if (o.value("name", "") == "Cats")
      for (const eng::Json& c : o.at("children")) {
        std::string model, look;  // the placed model, and the look it is dressed in
        for (const eng::Json& comp : c.at("components")) {
          if (comp.at("type") == "Model") model = comp.at("fields").at("model");
          if (comp.at("type") == "CatLook") look = comp.at("fields").at("look");
        }
        carousel.push_back(look.empty() ? model : look);
      }
  ASSERT_GE(carousel.size(), 4u) << "the cat screen shows at least four model cats";
  auto* check = cat->Get<game::CatSelectCheck>();
  ASSERT_NE(check, nullptr) << "the level dresses its cat";
  EXPECT_EQ(check->looks, carousel);
  EXPECT_EQ(check->cat.Get(), cat->Get<eng::Model>());
}

}  // namespace
