// The scenes the game loads: five by build index, the rest by name. The
// manifest content/scenes.json gives the files; these are the identifiers the
// code uses, in one place.
#pragma once

namespace game::scenes {

// ---- by build index ----
inline constexpr int kFirst = 0;      // splash; the ad kit's banners start only here
inline constexpr int kMainMenu = 1;   // main menu
inline constexpr int kSelection = 2;  // selection
inline constexpr int kRewarded = 3;   // rewarded scene
inline constexpr int kSettings = 4;   // music and sound settings

// ---- by name ----
inline constexpr const char* kMission1 = "Mission1";                  // first mission (quick play)
inline constexpr const char* kMission2 = "Mission2";                  // second mission
inline constexpr const char* kMission4 = "Mission4";                  // fourth mission
inline constexpr const char* kChallengeLight = "ChallengeLight";      // timed levels, first row
inline constexpr const char* kChallengeHard = "ChallengeHard";        // timed levels, second row
inline constexpr const char* kSelectionMission = "SelectionMission";  // mode and level selection
inline constexpr const char* kSelectionCat = "SelectionCat";          // cat selection
inline constexpr const char* kAboutMission = "AboutMission";          // mission descriptions
inline constexpr const char* kAboutAchivements = "AboutAchivements";  // achievements screen
inline constexpr const char* kHowPlay = "HowPlay";                    // instructions
inline constexpr const char* kEmptyScene = "EmptyScene";              // pass-through that switches music

// The row of timed levels for a mode: 1 is "ChallengeLight", any other value
// (0 after quick play, when no mode was chosen) is "ChallengeHard".
inline constexpr const char* TimedRow(int missionMode) { return missionMode == 1 ? kChallengeLight : kChallengeHard; }

}  // namespace game::scenes
