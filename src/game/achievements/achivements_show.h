// The achievements screen (scene "AboutAchivements"): ten panels, one per
// stored mission achievement, each with a typewriter description; choosing
// one shows its panel and labels the share button "Share" when it is earned
// or "Locked" when not. Sharing opens the social network's share page for
// the earned achievement's picture. The selection is whichever panel is
// active; the screen keeps no state of its own.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace eng {
class Text;
}

namespace game {

// Types its text widget's text out again, one letter every 0.05 s, from
// when it is created. Enabling or disabling it changes nothing; deactivating
// its object stops the typing.
class typeWrite : public eng::Component {
 public:
  static constexpr float kLetterSeconds = 0.05f;

  // ---- designer fields ----
  eng::Ref<eng::Text> txt;

  void OnCreate() override;

  const std::string& fullText() const { return story; }

 private:
  eng::Routine PlayText();

  std::string story;
};

class AchivementsShow : public eng::Component {
 public:
  static constexpr int kAchievements = 10;

  // ---- designer fields ----
  eng::Ref<eng::SceneObject> Achive1, Achive2, Achive3, Achive4, Achive5, Achive6, Achive7, Achive8, Achive9, Achive10;
  eng::Ref<typeWrite> type1, type2, type3, type4, type5, type6, type7, type8, type9, type10;
  eng::Ref<eng::Text> text;  // the share button's label

  void OnFirstFrame() override;

  // ---- operations (the screen's buttons) ----
  void Achivement1() { Select(1); }
  void Achivement2() { Select(2); }
  void Achivement3() { Select(3); }
  void Achivement4() { Select(4); }
  void Achivement5() { Select(5); }
  void Achivement6() { Select(6); }
  void Achivement7() { Select(7); }
  void Achivement8() { Select(8); }
  void Achivement9() { Select(9); }
  void Achivement10() { Select(10); }
  // Shares the selected achievement if it is earned.
  void ShareAchivement();
  // Back to the main menu.
  void menu();

  // The panel and the typewriter of achievement n (1..10); null when not set.
  eng::SceneObject* Panel(int n) const;
  typeWrite* Typewriter(int n) const;

 private:
  void Select(int n);
  void ShowLabel(int n);
};

}  // namespace game
