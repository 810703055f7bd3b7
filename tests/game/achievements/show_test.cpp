// The achievements screen: the share button's label, which panel and
// typewriter a selection leaves on, what sharing opens (the picture link as
// one query value), the links file's checks, and the typewriter's timing.
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "engine/scene_file.h"
#include "engine/ui.h"
#include "game/achievements/achivements_show.h"
#include "game/achievements/links.h"
#include "game/core/saved_keys.h"
#include "support/overlay_world.h"

namespace {

using game::AchivementsShow;
using game::typeWrite;
namespace fs = std::filesystem;

// The query and fragment in this address matter: left unescaped, the & would start a second
// parameter of the share link and the # would end its query.
constexpr const char* kPicture10 = "https://pics.example.com/cat/10.png?size=large&v=2#top";

// Builds a complete, valid links file, from which the bad-file cases break one thing at a time
// through the argument or Replace. The address goes into the JSON unescaped, so it must not hold
// quotes or backslashes.
std::string LinksJson(const std::string& picture10 = kPicture10) {
  std::string pictures;
  for (int n = 1; n <= 9; ++n) pictures += "\"https://pics.example.com/cat/" + std::to_string(n) + ".png\", ";
  return "{\"shareHost\": \"https://share.example.com/\", \"achievementPictures\": [" + pictures + "\"" + picture10 +
         "\"], \"pageLink\": \"https://catcity.example.com/about\"}";
}

// A content folder of its own holding links.json.
class ContentFolder {
 public:
  explicit ContentFolder(const std::string& links) {
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for folders made within one process.
    root_ = fs::temp_directory_path() / ("catgame-links-" + std::to_string(::getpid()) + "-" + std::to_string(++n_));
    fs::create_directories(root_);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything can read it.
    std::ofstream(root_ / "links.json") << links;
  }
  ~ContentFolder() { fs::remove_all(root_); }
  std::string root() const { return root_.string(); }

 private:
  fs::path root_;
  static inline int n_ = 0;
};

class ShowTest : public test_support::OverlayWorld {
 protected:
  ShowTest() {
    world.GetService<eng::SceneFiles>().SetContentRoot(content.root());
    eng::SceneObject* screen = world.CreateObject("Screen");
    label = world.CreateObject("Label")->Attach<eng::Text>();
    // The label, panels and typewriters are all assigned between BeginBatch and EndBatch, so the
    // batch closes on a fully wired screen.
    world.BeginBatch();
    show = screen->Attach<AchivementsShow>();
    show->text = label;
    auto panels = {&AchivementsShow::Achive1, &AchivementsShow::Achive2, &AchivementsShow::Achive3,
                   &AchivementsShow::Achive4, &AchivementsShow::Achive5, &AchivementsShow::Achive6,
                   &AchivementsShow::Achive7, &AchivementsShow::Achive8, &AchivementsShow::Achive9,
                   &AchivementsShow::Achive10};
    auto types = {&AchivementsShow::type1, &AchivementsShow::type2, &AchivementsShow::type3, &AchivementsShow::type4,
                  &AchivementsShow::type5, &AchivementsShow::type6, &AchivementsShow::type7, &AchivementsShow::type8,
                  &AchivementsShow::type9, &AchivementsShow::type10};
    auto type = types.begin();
    int n = 1;
    // Walks the panel fields and the typewriter fields in step, so both lists must keep the same
    // order and length. Panel n gets its own text and a writer that types into that text.
    for (auto panel_field : panels) {
      eng::SceneObject* panel = world.CreateObject("Panel" + std::to_string(n));
      auto* words = panel->Attach<eng::Text>();
      words->text = "Achievement " + std::to_string(n);
      auto* writer = panel->Attach<typeWrite>();
      writer->txt = words;
      show->*panel_field = panel;
      // Reads as show->*(*type++): the writer goes into the field the iterator points at, and the
      // iterator then moves on to the next one.
      show->** type++ = writer;
      // Only panel 1 starts active, so a test that shares without selecting anything is sharing
      // achievement 1.
      panel->SetActiveOwn(n == 1);
      ++n;
    }
    world.EndBatch();
  }
  // Writes the string "true", not a number or a flag. The tests call this before their first
  // frame, because the label is expected to reflect it from then on.
  void Earn(int n) { prefs->SetString(game::keys::Achivement(n), "true"); }
  // Takes the achievement number from 1 to 10 and shifts it to the table's index; any other number
  // would read outside the table.
  eng::SceneObject* PanelObject(int n) { return (show->*kPanelFields[n - 1]).Get(); }
  // Returns whole log lines with the prefix included, so expected values have to begin with
  // "OpenAddress " as well.
  std::vector<std::string> Opened() const { return LogLinesStartingWith("OpenAddress"); }

  static constexpr eng::Ref<eng::SceneObject> AchivementsShow::*kPanelFields[10] = {
      &AchivementsShow::Achive1, &AchivementsShow::Achive2, &AchivementsShow::Achive3, &AchivementsShow::Achive4,
      &AchivementsShow::Achive5, &AchivementsShow::Achive6, &AchivementsShow::Achive7, &AchivementsShow::Achive8,
      &AchivementsShow::Achive9, &AchivementsShow::Achive10};

  // As a member it is built before the constructor's body, which needs its path, and it is removed
  // before the base class's world is destroyed.
  ContentFolder content{LinksJson()};
  eng::Text* label = nullptr;
  AchivementsShow* show = nullptr;
};

TEST_F(ShowTest, AFreshInstallIsLockedEverywhereAndSharesNothing) {
  Frames(1);
  EXPECT_EQ(label->text, "Locked");
  for (int n = 1; n <= 10; ++n) {
    // Selects through the operation's name, such as "Achivement3", so this also checks that all
    // ten names can be called by string. Sharing is tried after each selection, and the single
    // check at the end covers all ten attempts.
    eng::CallOperation(*show, "Achivement" + std::to_string(n));
    EXPECT_EQ(label->text, "Locked") << n;
    show->ShareAchivement();
  }
  EXPECT_TRUE(Opened().empty());
}

TEST_F(ShowTest, OpeningReadsAchievementOne) {
  // The component was attached in the fixture's constructor, before this value is stored, so the
  // label can only become "Share" if the value is read after attaching.
  Earn(1);
  Frames(1);
  EXPECT_EQ(label->text, "Share");
}

TEST_F(ShowTest, ASelectionLeavesOnlyItsPanelAndItsTypewriterOn) {
  Frames(1);
  // Nothing is earned here, so switching panels must work for locked achievements too.
  show->Achivement7();
  for (int n = 1; n <= 10; ++n) {
    // The object's active flag and the typewriter's enabled flag are separate states, and a
    // selection has to set both on all ten panels.
    EXPECT_EQ(PanelObject(n)->activeOwn(), n == 7) << n;
    EXPECT_EQ(PanelObject(n)->Get<typeWrite>()->enabled(), n == 7) << n;
  }
}

TEST_F(ShowTest, EarnedTenSharesItsPictureLinkAsOneQueryValue) {
  Earn(10);
  Frames(1);
  show->Achivement10();
  EXPECT_EQ(label->text, "Share");
  show->ShareAchivement();
  ASSERT_EQ(Opened().size(), 1u);
  // Traced from kPicture10: "://" becomes %3A%2F%2F, "?" becomes %3F, "=" becomes %3D, "&" becomes
  // %26 and "#" becomes %23. The share host already ends in a slash, so the path is joined without
  // adding a second one.
  EXPECT_EQ(Opened()[0],
            "OpenAddress https://share.example.com/sharer/sharer.php?u="
            "https%3A%2F%2Fpics.example.com%2Fcat%2F10.png%3Fsize%3Dlarge%26v%3D2%23top");
}

TEST_F(ShowTest, SharingANotEarnedSelectionDoesNothing) {
  Earn(10);
  Frames(1);
  // Achievement 10 is earned but 3 is selected, so sharing must look at the selected achievement
  // and not at whether any has been earned.
  show->Achivement3();
  show->ShareAchivement();
  EXPECT_TRUE(Opened().empty());
}

TEST_F(ShowTest, WithTwoPanelsActiveTheLowerNumberIsShared) {
  Earn(4);
  Earn(9);
  Frames(1);
  PanelObject(1)->SetActiveOwn(false);
  // Panels are switched by hand because a selection would leave just one on. Turning 9 on before 4
  // shows that the lower number decides, not the order of activation.
  PanelObject(9)->SetActiveOwn(true);
  PanelObject(4)->SetActiveOwn(true);
  show->ShareAchivement();
  ASSERT_EQ(Opened().size(), 1u);
  EXPECT_NE(Opened()[0].find("%2Fcat%2F4.png"), std::string::npos) << Opened()[0];
}

TEST_F(ShowTest, APanelInsideAnInactiveParentDoesNotCount) {
  Earn(2);
  Frames(1);
  eng::SceneObject* parent = world.CreateObject("Hidden");
  PanelObject(2)->SetParent(parent);
  PanelObject(1)->SetActiveOwn(false);
  // Panel 2 is earned and its own flag is on, so a check of that flag alone would open its
  // picture. With panel 1 off and the parent inactive, no panel is left that counts.
  PanelObject(2)->SetActiveOwn(true);
  parent->SetActiveOwn(false);
  show->ShareAchivement();
  EXPECT_TRUE(Opened().empty());
}

TEST_F(ShowTest, ABrokenLinksFileIsReportedAndOpensNothing) {
  // Replaces the good file after the component was attached, so the test also needs the links to
  // be read later than that. The text is valid JSON, but its shareHost is a number.
  std::ofstream(fs::path(content.root()) / "links.json") << "{\"shareHost\": 5}";
  Earn(1);
  Frames(1);
  show->ShareAchivement();
  EXPECT_TRUE(Opened().empty());
  ASSERT_EQ(LogLinesStartingWith("Share: ").size(), 1u);
  EXPECT_NE(LogLinesStartingWith("Share: ")[0].find("links.json"), std::string::npos);
}

TEST_F(ShowTest, MenuGoesToTheMainMenu) {
  test_support::RecordedLoads loads(world);
  show->menu();
  Frames(1);
  // Comparing the whole list also fails on a second load, not just on a wrong scene name.
  EXPECT_EQ(loads.loads, (std::vector<std::string>{"menu"}));
}

// ---------------------------------------------------------------------------
// Typewriter

// Runs a step once inside the next frame's OnFrame, as a button or a scene
// load would create a panel's typewriter during play.
class InFrame : public eng::Component {
 public:
  std::function<void()> step;
  void OnFrame() override {
    // The step is taken out before it runs, so it runs once, and a step that sets a new one leaves
    // that for the following frame. With nothing set, the empty function tests false and the frame
    // does nothing.
    if (auto s = std::exchange(step, nullptr)) s();
  }
};

class TypewriterTest : public test_support::OverlayWorld {
 protected:
  TypewriterTest() {
    runner = world.CreateObject("Runner")->Attach<InFrame>();
    Frames(1);
  }
  // Makes the typewriter during a frame: its first letter shows in that frame.
  typeWrite* Make(const std::string& words) {
    typeWrite* made = nullptr;
    // The lambda refers to this function's locals. That works because the Frames call below runs
    // the step, and OnFrame drops it, before Make returns.
    runner->step = [&] { made = MakeNow(words); };
    Frames(1, 0.05f);
    return made;
  }
  // The words are in the widget before the batch closes, because the typewriter takes its full
  // text from there. Each call creates another object and points widget at the newest text.
  typeWrite* MakeNow(const std::string& words) {
    eng::SceneObject* o = world.CreateObject("Description");
    world.BeginBatch();
    widget = o->Attach<eng::Text>();
    widget->text = words;
    auto* t = o->Attach<typeWrite>();
    t->txt = widget;
    world.EndBatch();
    return t;
  }
  InFrame* runner = nullptr;
  eng::Text* widget = nullptr;
};

TEST_F(TypewriterTest, FortyLettersAreCompleteAfterOnePointNineFiveSeconds) {
  const std::string words = "The cat has caught twenty rats in town.!";
  // The timing below depends on this length: the first letter shows at 0 s and the other 39 take
  // 0.05 s each, which makes 1.95 s.
  ASSERT_EQ(words.size(), 40u);
  typeWrite* t = Make(words);
  EXPECT_EQ(widget->text, "T") << "the first letter at once";
  EXPECT_EQ(t->fullText(), words);
  // One letter a frame at 0.05 s a frame (the first frame was the one that made it).
  Frames(38, 0.05f);  // 1.90 s
  EXPECT_EQ(widget->text, words.substr(0, 39));
  Frames(1, 0.05f);  // 1.95 s
  EXPECT_EQ(widget->text, words);
  // Frames past the end must not change the text, and by then the routine has to be gone, not
  // idling.
  Frames(20, 0.05f);
  EXPECT_EQ(widget->text, words);
  EXPECT_EQ(world.RoutineCount(), 0u) << "the sequence ended";
}

TEST_F(TypewriterTest, DisablingNeitherStopsNorRestartsIt) {
  typeWrite* t = Make("abcdef");
  Frames(2, 0.05f);
  // Three letters are out by now, "a" when it was made and two more in the two frames, so a
  // sequence stopped by this call would end at "abc".
  t->SetEnabled(false);
  Frames(1, 0.05f);
  t->SetEnabled(true);
  Frames(10, 0.05f);
  EXPECT_EQ(widget->text, "abcdef");
}

TEST_F(TypewriterTest, DeactivatingItsObjectStopsIt) {
  Make("abcdef");
  const std::string typed = widget->text;
  ASSERT_EQ(typed, "a");
  widget->sceneObject()->SetActiveOwn(false);
  // Ten frames are 0.5 s, twice what the five remaining letters need, so an unchanged "a" means
  // stopped and not merely slow. The second ten frames show that reactivating does not resume it.
  Frames(10, 0.05f);
  widget->sceneObject()->SetActiveOwn(true);
  Frames(10, 0.05f);
  EXPECT_EQ(widget->text, typed);
}

TEST_F(TypewriterTest, AnEmptyTextEndsAtOnce) {
  // There is no first letter to show here, so the sequence must cope with a length of zero and
  // leave no routine behind.
  Make("");
  EXPECT_EQ(widget->text, "");
  Frames(1);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

// ---------------------------------------------------------------------------
// Links

TEST(LinksTest, AQueryValueKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(game::EncodeQueryValue("AZaz09-._~"), "AZaz09-._~");
  // A space becomes %20 and a real plus %2B, so a receiver that reads "+" as a space still gets
  // the original text.
  EXPECT_EQ(game::EncodeQueryValue("a b?c&d=e#f/g:h+%"), "a%20b%3Fc%26d%3De%23f%2Fg%3Ah%2B%25");
  // One accented letter is two bytes in UTF-8, and each byte is escaped by itself. Both are above
  // 0x7F, so they turn negative where char is signed and must be formatted as unsigned.
  EXPECT_EQ(game::EncodeQueryValue("\xC3\xA9"), "%C3%A9");
}

TEST(LinksTest, TheShippedLinksFileReads) {
  game::LinkSettings links;
  // The reader returns its error text, so an empty string means success; on failure the assertion
  // prints that text and skips the loop.
  ASSERT_EQ(game::ReadLinkSettings(eng::DefaultSceneFileSettings().contentRoot + "/links.json", links), "");
  for (const std::string& picture : links.achievementPictures) EXPECT_TRUE(game::IsWebAddress(picture)) << picture;
}

// The name becomes the test's suffix, so it must be unique and made of letters and digits. The
// message is a fragment that the error has to contain, not the whole error.
struct BadLinks {
  const char* name;
  std::string text;
  const char* message;
};
class BadLinksTest : public testing::TestWithParam<BadLinks> {};

TEST_P(BadLinksTest, IsRefusedNamingTheKeyAndKeepsTheOldSettings) {
  const BadLinks& c = GetParam();
  game::LinkSettings links;
  // Stands for settings already in use. Several of the bad texts carry a valid pageLink of their
  // own, so a parser that stored keys as it went would overwrite this one before failing.
  links.pageLink = "https://kept.example.com";
  std::string error = game::ParseLinkSettings(c.text, "links.json", links);
  EXPECT_NE(error.find("links.json"), std::string::npos) << error;
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
  EXPECT_EQ(links.pageLink, "https://kept.example.com");
}

// Changes the first match only. If the text to replace is absent, find gives npos and replace
// throws, so a stale case cannot slip through as an unmodified good file.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  return s.replace(s.find(from), from.size(), to);
}

// UnknownKey also leaves pageLink missing, yet the error must name the misspelt key. NinePictures
// removes the entry together with its comma, so the JSON stays valid and only the count is wrong.
// ScriptAddress and SpaceInside both spoil the tenth picture, which one message counts from 1 as
// "achievement 10" and the other from 0 as "achievementPictures[9]".
INSTANTIATE_TEST_SUITE_P(
    Files, BadLinksTest,
    testing::Values(
        BadLinks{"Syntax", "{\"shareHost\": ", "JSON syntax error"},
        BadLinks{"UnknownKey", Replace(LinksJson(), "pageLink", "pagelink"), "unknown key 'pagelink'"},
        BadLinks{"MissingKey", "{\"shareHost\": \"https://a.example.com\"}", "missing key"},
        BadLinks{"NinePictures", Replace(LinksJson(), "\"https://pics.example.com/cat/1.png\", ", ""), "a list of 10"},
        BadLinks{"ScriptAddress", LinksJson("javascript:alert(1)"), "achievement 10"},
        BadLinks{"FileAddress", Replace(LinksJson(), "https://catcity.example.com/about", "file:///etc/passwd"),
                 "pageLink"},
        BadLinks{"SpaceInside", LinksJson("https://pics.example.com/a b.png"), "achievementPictures[9]"},
        BadLinks{"NotText", Replace(LinksJson(), "\"https://share.example.com/\"", "7"), "shareHost"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
