// The level-balance bot: plays every timed level of both rows headless with
// the shipped content and prints, per level, whether it was won and how much
// of the level's limit was left. It steers the cat through the same input
// axes a player uses (relative to the camera): toward the nearest rat (not
// of the colour forbidden at the moment, in the hard row), or, while a dog is
// attacking, toward the nearest person who calls dogs off.
// A cat that has not moved for a second steers sideways for half a second.
//
// The same program then plays the three missions ("Mission1", "Mission2",
// "Mission4") the way a person does: it sees only what the camera shows,
// acts on what it saw a quarter of a second ago, and its steering wanders
// off the line it means. It plays each mission twice: once ignoring the
// dogs, once running to the nearest calling person it has seen whenever a
// dog attacks. Those rows say whether the dogs are worth fearing.
//
//   build/dev/balance_bot [--dt S] [--missions-only]   (writes Markdown tables to stdout)
//
// docs/balance.md holds the table and how to remake it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/scene_file.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/creatures/human_refuge.h"
#include "game/creatures/marine_troop_hit_down_to_run.h"
#include "game/missions/forbidden_colour.h"
#include "game/missions/game_manager_my.h"
#include "game/missions/timed_mission.h"

namespace {

struct Outcome {
  bool won = false;
  float limit = 0;
  float used = 0;
  int caught = 0;
  std::string end;  // why the run ended
};

eng::Vec3 Flat(eng::Vec3 v) { return {v.x, 0, v.z}; }

// The nearest active object with one of the rat colours' tags, except the
// forbidden colour (`skip`); null when none is left.
eng::SceneObject* NearestRat(eng::World& world, eng::Vec3 from, const std::string& skip) {
  eng::SceneObject* best = nullptr;
  float best_d = 1e30f;
  for (const char* tag : {"Gray", "Brown", "Black", "White"})
    for (auto* r : tag == skip ? std::vector<eng::SceneObject*>{} : world.FindAllTagged(tag)) {
      float d = eng::Length(Flat(r->transform().position() - from));
      if (d < best_d) best_d = d, best = r;
    }
  return best;
}

eng::SceneObject* NearestPerson(eng::World& world, eng::Vec3 from) {
  eng::SceneObject* best = nullptr;
  float best_d = 1e30f;
  for (auto* p : world.FindAllOf<game::TriggerCallMan>()) {
    float d = eng::Length(Flat(p->transform().position() - from));
    if (d < best_d) best_d = d, best = p->sceneObject();
  }
  return best;
}

Outcome Play(const char* row, int mode, int level, float dt) {
  game::ResetGameWide();
  game::SelectionMissionGameWide::missionMode = mode;
  game::SelectionMissionGameWide::mission = level;
  eng::World world;
  world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
  world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
  Outcome out;
  if (auto e = eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings()); !e.empty()) return out.end = e, out;
  eng::RunWorldSetup(world);
  world.device().SetReachable(false);  // no advertisement holds the game
  if (auto e = world.SwitchSceneNow(*world.FindScene(row)); !e.empty()) return out.end = e, out;
  world.Frame(dt);
  if (auto* start = world.FindByPath("StartScreen/StartButton"))
    if (auto* b = start->Get<eng::Button>()) b->Press();
  auto* timer = world.FindFirstOf<game::MyTimer>();
  auto* complete = world.FindFirstOf<game::Mission2Complete>();
  eng::SceneObject* cat = world.FindTagged("Player");
  eng::SceneObject* camera = world.FindTagged("MainCamera");
  auto* rule = world.FindFirstOf<game::Mission3GameOver>();  // the hard row's colour rule
  if (!timer || !complete || !cat || !camera) return out.end = "the level lacks its timer, cat or camera", out;

  eng::Vec3 last = cat->transform().position();
  float still = 0, sidestep = 0;
  for (int f = 0; f < 200000; ++f) {
    out.limit = timer->timerValue;
    out.caught = game::Mission2ManagerGameWide::deathCounter;
    if (complete->ismissioncomplete) {
      out.won = true;
      out.used = timer->time;
      out.end = "won";
      return out;
    }
    if (game::GameManagerMyGameWide::PlayerHealth <= 0) return out.used = timer->time, out.end = "bitten down", out;
    if (!timer->waitfx || timer->time > timer->timerValue + 1) return out.used = timer->time, out.end = "time up", out;
    // A broken colour rule blocks the completion for good.
    if (game::Mission3GameOverGameWide::isgameovertagchecker)
      return out.used = timer->time, out.end = "forbidden colour caught", out;

    eng::Vec3 at = cat->transform().position();
    eng::SceneObject* target = game::MarineTroopHitDownToRunGameWide::isAttck ? NearestPerson(world, at) : nullptr;
    std::string forbidden;
    if (rule && rule->forbidden()) forbidden = *rule->forbidden();
    if (!target) target = NearestRat(world, at, forbidden);
    if (!target) return out.used = timer->time, out.end = "no rat left", out;
    eng::Vec3 dir = eng::Normalized(Flat(target->transform().position() - at));
    still = eng::Length(Flat(at - last)) < 0.5f * dt ? still + dt : 0;
    last = at;
    if (still > 1) sidestep = 0.5f, still = 0;
    if (sidestep > 0) {
      dir = eng::Vec3{dir.z, 0, -dir.x};
      sidestep -= dt;
    }
    eng::Vec3 fwd = eng::Normalized(Flat(camera->transform().forward()));
    eng::Vec3 right = eng::Normalized(Flat(camera->transform().right()));
    world.input.SetAxis("Vertical", glm::dot(dir, fwd));
    world.input.SetAxis("Horizontal", glm::dot(dir, right));
    world.Frame(dt);
  }
  out.end = "ran out of frames";
  return out;
}

// ---------------------------------------------------------------------------
// The missions played as a person plays them

struct MissionOutcome {
  std::string result;  // "won", or which screen ended it, or why the run stopped
  int healthLost = 0;
  int bites = 0;  // bite sounds: one per 2 s of biting
  int saved = 0;  // times a person called the dogs off
  int caught = 0;
  float seconds = 0;
};

constexpr float kReactionSeconds = 0.25f;
constexpr float kSightRange = 45;          // farther than this a rat is a dot a player does not pick out
constexpr float kHalfViewDegrees = 42;     // half the picture's width, a 60 degree tall view on a wide phone
constexpr float kSteerWanderDegrees = 18;  // how far off the line a thumb on the stick drifts
constexpr float kSteerJitterDegrees = 10;
constexpr float kMissionSeconds = 600;

bool InView(const eng::SceneObject& camera, eng::Vec3 p) {
  eng::Vec3 to = Flat(p - camera.transform().position());
  float d = eng::Length(to);
  if (d < 0.01f || d > kSightRange) return d <= kSightRange;
  eng::Vec3 fwd = eng::Normalized(Flat(camera.transform().forward()));
  return glm::dot(to, fwd) / d > std::cos(kHalfViewDegrees * 3.14159265f / 180);
}

// What the player saw in one frame: where to go and whether a dog was at it.
struct Sight {
  bool hasRat = false, hasGoal = false, attacked = false, hasPerson = false, saved = false;
  eng::Vec3 rat{}, goal{}, person{};
  std::vector<eng::Vec3> avoid;  // rats of the forbidden colour
  float nearestDog = 1e30f;
};

bool ScreenOn(eng::World& world, const char* name) {
  eng::SceneObject* o = world.FindNamed(name);
  return o && o->activeInTree();
}

// flees: whether the player runs to a calling person while a dog attacks.
MissionOutcome PlayMission(const char* scene, bool flees, float dt) {
  game::ResetGameWide();
  eng::World world;
  world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
  world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
  MissionOutcome out;
  if (auto e = eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings()); !e.empty()) return out.result = e, out;
  eng::RunWorldSetup(world);
  world.device().SetReachable(false);
  if (auto e = world.SwitchSceneNow(*world.FindScene(scene)); !e.empty()) return out.result = e, out;
  world.Frame(dt);
  if (auto* start = world.FindByPath("StartScreen/StartButton"))
    if (auto* b = start->Get<eng::Button>()) b->Press();
  eng::SceneObject* cat = world.FindTagged("Player");
  eng::SceneObject* camera = world.FindTagged("MainCamera");
  if (!cat || !camera) return out.result = "the mission lacks its cat or camera", out;
  auto* rule = world.FindFirstOf<game::Mission3GameOver>();
  eng::SceneObject* girl = world.FindNamed("Girl");
  const std::string name = scene;
  const int start_health = game::GameManagerMyGameWide::PlayerHealth;
  auto& audio = world.GetService<eng::AudioService>();
  audio.ClearPlayLog();

  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1, 1);
  const size_t delay = static_cast<size_t>(std::lround(kReactionSeconds / dt));
  std::deque<Sight> seen;
  Sight known;  // remembered: the last person seen stays known
  eng::Vec3 last = cat->transform().position(), person{};
  bool knows_person = false, was_saved = false;
  float still = 0, sidestep = 0, jitter = 0, jitter_left = 0, unheard = 0;
  const float phase = unit(random) * 3;
  const int frames = static_cast<int>(kMissionSeconds / dt);
  for (int f = 0; f < frames; ++f) {
    out.seconds = f * dt;
    out.healthLost = start_health - game::GameManagerMyGameWide::PlayerHealth;
    out.caught =
        name == "Mission2" ? game::Mission3ManagerGameWide::deathCounter : game::Mission1ManagerGameWide::deathCounter;
    for (const auto& p : audio.playLog())
      if (p.clip == "dog_bite.wav" && p.object == "One shot audio") ++out.bites;  // once per bite sound
    audio.ClearPlayLog();
    if (game::TriggerCallManGameWide::helpMe && !was_saved) ++out.saved;
    was_saved = game::TriggerCallManGameWide::helpMe;
    if (ScreenOn(world, "CompleteScreen")) return out.result = "won", out;
    for (const char* lost : {"GameOverScreen", "FailScreen", "ColourFailScreen"})
      if (ScreenOn(world, lost)) return out.result = std::string("lost: ") + lost, out;

    // Look: what the camera shows now.
    eng::Vec3 at = cat->transform().position();
    Sight now;
    now.attacked = game::MarineTroopHitDownToRunGameWide::isAttck;
    std::string forbidden;
    if (rule && rule->forbidden()) forbidden = *rule->forbidden();
    float best = 1e30f;
    for (const char* tag : {"Gray", "Brown", "Black", "White"}) {
      for (auto* r : world.FindAllTagged(tag)) {
        eng::Vec3 p = r->transform().position();
        float d = eng::Length(Flat(p - at));
        if (tag == forbidden && d < 5) now.avoid.push_back(p);
        if (tag != forbidden && InView(*camera, p) && d < best) best = d, now.rat = p, now.hasRat = true;
      }
    }
    now.saved = game::TriggerCallManGameWide::helpMe;
    for (auto* dog : world.FindAllTagged("Dog"))
      now.nearestDog = std::min(now.nearestDog, eng::Length(Flat(dog->transform().position() - at)));
    if (girl && InView(*camera, girl->transform().position()))
      now.goal = girl->transform().position(), now.hasGoal = true;
    best = 1e30f;
    for (auto* p : world.FindAllOf<game::TriggerCallMan>()) {
      eng::Vec3 q = p->sceneObject()->transform().position();
      float d = eng::Length(Flat(q - at));
      if (InView(*camera, q) && d < best) best = d, now.person = q, now.hasPerson = true;
    }
    seen.push_back(now);
    if (seen.size() <= delay) {
      world.Frame(dt);
      continue;
    }
    known = seen.front();  // what the player has taken in by now
    seen.pop_front();
    if (known.hasPerson) person = known.person, knows_person = true;
    // Where the person was, nobody stands now: look around for another.
    if (knows_person && !known.hasPerson && !known.saved && eng::Length(Flat(person - at)) < 1.5f) knows_person = false;

    // Decide.
    bool search = false, stay = false;
    eng::Vec3 target{};
    const bool by_person = knows_person && eng::Length(Flat(person - at)) < 2.5f;
    unheard = flees && known.attacked && !known.saved && by_person ? unheard + dt : (by_person ? unheard : 0);
    if (flees && known.saved && known.nearestDog < 9)  // by the person until the dogs have walked off
      stay = true;
    else if (unheard > 1)
      target = at + eng::Normalized(Flat(at - person)) * 5.0f;  // inside already, unheard: step out and in again
    else if (flees && known.attacked && knows_person)
      target = person;
    else if (!(flees && known.attacked) && known.hasGoal)
      target = known.goal;
    else if (!(flees && known.attacked) && known.hasRat && name != "Mission4")
      target = known.rat;
    else  // nothing in view to go for, or bitten with no person in sight
      search = true;
    eng::Vec3 fwd = eng::Normalized(Flat(camera->transform().forward()));
    eng::Vec3 right = eng::Normalized(Flat(camera->transform().right()));
    eng::Vec3 dir = search ? fwd : eng::Normalized(Flat(target - at));
    for (eng::Vec3 a : known.avoid) {  // give a rat of the forbidden colour a wide berth
      eng::Vec3 away = Flat(at - a);
      float d = eng::Length(away);
      if (d > 0.01f) dir = eng::Normalized(dir + away * (6.0f / (d * d)));
    }
    // Steer as a thumb does: off the line by a slow drift and a small shake.
    if ((jitter_left -= dt) <= 0) jitter = unit(random) * kSteerJitterDegrees, jitter_left = 0.5f;
    float off = (kSteerWanderDegrees * std::sin(0.9f * out.seconds + phase) + jitter) * 3.14159265f / 180;
    dir = {dir.x * std::cos(off) - dir.z * std::sin(off), 0, dir.x * std::sin(off) + dir.z * std::cos(off)};
    still = !stay && eng::Length(Flat(at - last)) < 0.5f * dt ? still + dt : 0;
    last = at;
    if (still > 1) sidestep = 0.5f, still = 0;
    if (sidestep > 0) {
      dir = eng::Vec3{dir.z, 0, -dir.x};
      sidestep -= dt;
    }
    world.input.SetAxis("Vertical", stay ? 0.0f : glm::dot(dir, fwd));
    world.input.SetAxis("Horizontal", stay ? 0.0f : glm::dot(dir, right));
    // Nothing worth chasing on screen: turn the camera to look around.
    world.input.SetButton("Fire2", search);
    world.input.SetAxis("Mouse X", search ? 1.0f : 0.0f);
    world.Frame(dt);
  }
  out.result = "still playing after 600 s";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  float dt = 1.0f / 30.0f;
  bool missions_only = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--missions-only")) {
      missions_only = true;
    } else if (!std::strcmp(argv[i], "--dt") && i + 1 < argc) {
      char* end = nullptr;
      dt = std::strtof(argv[++i], &end);
      if (*end || !(dt > 0.001f && dt <= 0.1f)) {
        std::cerr << "balance_bot: --dt: expected seconds between 0.001 and 0.1, got '" << argv[i] << "'\n";
        return 2;
      }
    } else {
      std::cerr << "balance_bot: unknown argument '" << argv[i]
                << "' (usage: balance_bot [--dt S] [--missions-only])\n";
      return 2;
    }
  }
  std::cout << "| Mission | Player | Result | Health lost | Bites | Saved by people | Caught | Time (s) |\n"
            << "|---|---|---|---|---|---|---|---|\n";
  for (const char* scene : {"Mission1", "Mission2", "Mission4"})
    for (bool flees : {false, true}) {
      MissionOutcome o = PlayMission(scene, flees, dt);
      char line[256];
      std::snprintf(line, sizeof line, "| %s | %s | %s | %d | %d | %d | %d | %.1f |\n", scene,
                    flees ? "runs to a person" : "ignores the dogs", o.result.c_str(), o.healthLost, o.bites, o.saved,
                    o.caught, o.seconds);
      std::cout << line << std::flush;
    }
  if (missions_only) return 0;
  std::cout << "\n| Row | Level | Rats to catch | Limit (s) | Result | Caught | Time used (s) | Time to spare (s) |\n"
            << "|---|---|---|---|---|---|---|---|\n";
  int won = 0, played = 0;
  for (auto [row, mode] : {std::pair{"ChallengeLight", 1}, std::pair{"ChallengeHard", 2}})
    for (int level = 0; level < 15; ++level) {
      Outcome o = Play(row, mode, level, dt);
      ++played;
      won += o.won;
      char line[256];
      std::snprintf(line, sizeof line, "| %s | %d | %d | %.0f | %s | %d | %.1f | %s |\n", row, level + 1, level + 1,
                    o.limit, o.won ? "won" : o.end.c_str(), o.caught, o.used,
                    o.won ? std::to_string(static_cast<int>(o.limit - o.used + 0.5f)).c_str() : "-");
      std::cout << line << std::flush;
    }
  std::cout << "\n" << won << " of " << played << " levels won.\n";
  return 0;
}
