// What every mission screen does the same way: swapping the in-play and
// result screens, freezing and freeing the cat, reloading the scene, zeroing
// the catch counters, writing a progress flag, and the completion screens'
// fields and buttons. Every helper takes the designer's references as they
// are and skips what is not set, so a screen missing from a scene costs its
// step, never the rest of the handler.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/reflect.h"

namespace eng {
class Text;
class World;
class Component;
}  // namespace eng

namespace game {
class TP_Controller;
}

namespace game::missions {

using ObjectList = std::vector<eng::Ref<eng::SceneObject>>;

// Activates or deactivates one screen object (none: nothing).
void SetShown(const eng::Ref<eng::SceneObject>& screen, bool shown);
// The same for every element of a list (empty elements are skipped).
void SetShown(const ObjectList& screens, bool shown);
// Enables or disables the cat's controller (none: nothing).
void SetControl(const eng::Ref<TP_Controller>& controller, bool on);
// Writes `text` into a text widget (none: nothing).
void SetText(const eng::Ref<eng::Text>& widget, const std::string& text);

// Reloads the scene that is loaded now, by its build index; a scene loaded
// by name only is reloaded by its name. Takes effect at the end of the frame.
void ReloadCurrentScene(eng::World& world);

// Every restart, menu and about-mission button of the failure, game-over,
// pause and timer screens zeroes these two; the third mission's counter is
// left to its own manager.
void ZeroFirstTwoCounters();
// What each mission manager does before its first frame: all three.
void ZeroAllCatchCounters();

// Writes "true" under `key` (no save: the store commits at the next save or
// when the game quits). A world without a store writes nothing.
void WriteFlag(eng::World& world, const std::string& key);

// Cross-fades the animation player on `object` to the cat's resting clip
// "A_idle" over 0.3 s (no player: nothing).
void FadeToRest(eng::SceneObject& object);

// ---------------------------------------------------------------------------
// Completion screens (Mission1Complete, Mission2Complete, Mission3Complete,
// Mission4Complete)

// The screens every completion component swaps, under the names the scenes
// give them.
struct CompletionScreens {
  eng::Ref<eng::SceneObject> gameCompleteCavas;  // shown on winning
  eng::Ref<eng::SceneObject> gamePlayCanvas;     // hidden on winning
  ObjectList GameUI;                             // further in-play widgets, hidden on winning

  // Shows the completion screen and hides the in-play screen and widgets.
  void ShowCompletion() const;
};

// Registers the three fields of CompletionScreens on the component `T`.
template <class T>
void CompletionScreenFields(eng::ClassBuilder<T>& c) {
  static_assert(std::is_base_of_v<CompletionScreens, T>);
  using ObjectField = eng::Ref<eng::SceneObject> T::*;
  c.Field("gameCompleteCavas", static_cast<ObjectField>(&T::gameCompleteCavas));
  c.Field("gamePlayCanvas", static_cast<ObjectField>(&T::gamePlayCanvas));
  c.Field("GameUI", static_cast<ObjectList T::*>(&T::GameUI));
}

// The buttons of a completion screen.
enum class CompletionButton {
  Restart,  // the scene again; the banners are hidden
  Menu,     // the main menu; an interstitial is asked for
  Next,     // the next mission's scene (by name); the banners are hidden
};

// What each completion button does, in order: the time scale back to 1, the
// scene switch (taking effect at the end of the frame), then the ad kit.
// `next` names the scene for Next and is not read otherwise.
void LeaveCompletion(eng::World& world, CompletionButton button, const std::string& next = "");

}  // namespace game::missions
