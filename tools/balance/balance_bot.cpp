// The level-balance bot: plays every timed level of both rows headless with
// the shipped content and prints, per level, whether it was won and how much
// of the level's limit was left. It steers the cat through the same input
// axes a player uses (relative to the camera): toward the nearest rat (not
// of the colour forbidden at the moment, in the hard row), or, while a dog is
// attacking, toward the nearest person who calls dogs off.
// A cat that has not moved for a second steers sideways for half a second.
//
//   build/dev/balance_bot [--dt S]        (writes a Markdown table to stdout)
//
// docs/balance.md holds the table and how to remake it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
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
#include "game/missions/forbidden_colour.h"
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
    if (!timer->waitfx || timer->time > timer->timerValue + 1) return out.used = timer->time, out.end = "time up", out;
    if (game::GameManagerMyGameWide::PlayerHealth <= 0) return out.used = timer->time, out.end = "bitten down", out;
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

}  // namespace

int main(int argc, char** argv) {
  float dt = 1.0f / 30.0f;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--dt") && i + 1 < argc) {
      char* end = nullptr;
      dt = std::strtof(argv[++i], &end);
      if (*end || !(dt > 0.001f && dt <= 0.1f)) {
        std::cerr << "balance_bot: --dt: expected seconds between 0.001 and 0.1, got '" << argv[i] << "'\n";
        return 2;
      }
    } else {
      std::cerr << "balance_bot: unknown argument '" << argv[i] << "' (usage: balance_bot [--dt S])\n";
      return 2;
    }
  }
  std::cout << "| Row | Level | Rats to catch | Limit (s) | Result | Caught | Time used (s) | Time to spare (s) |\n"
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
