// People in the streets: the cat's refuge from the dogs.
//
//   TriggerCallMan  a calling person: when the cat runs into their volume
//                   while dogs attack, they stop, face the cat, say a help
//                   line (at most once per 4 s) and call every dog off
//                   (TriggerCallMan::helpMe) while the cat stays; they walk
//                   on when it leaves, unless tagged "Man2".
//   TriggerCalMan2  a person who only stops and turns to the cat.
//   TriggerGirl     the survival mission's goal: touching her sets
//                   Mission4Complete::isComplete.
//
// Only colliders of the object tagged "Player" count.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"

namespace eng {
class Sound;
}

namespace game {

class PatrolBehavior;

class TriggerCallMan : public eng::Component, public TriggerCallManGameWide {
 public:
  // ---- designer fields ----
  std::shared_ptr<eng::Sound> helpMeSound;  // the help line
  std::string idleAnim;                     // standing clip, looped
  std::string walkAnim;                     // walking clip, looped

  void OnFirstFrame() override;
  void OnZoneEnter(eng::Shape& other) override;
  void OnZoneExit(eng::Shape& other) override;

  // ---- scheduled by the person itself ----
  void HelpSoundOnAfterWait();  // the help line may play again

  bool helpLineReady() const { return helpsoundvariable; }

 private:
  eng::Ref<PatrolBehavior> patroll;  // own route walker
  eng::Ref<eng::SceneObject> model;  // own object, carrying the clip player
  bool helpsoundvariable = true;
};

class TriggerCalMan2 : public eng::Component {
 public:
  void OnZoneEnter(eng::Shape& other) override;
};

class TriggerGirl : public eng::Component {
 public:
  void OnZoneEnter(eng::Shape& other) override;
};

inline constexpr float kHelpLineEvery = 4;  // seconds
inline constexpr const char* kStayingPersonTag = "Man2";

}  // namespace game
