// The end-of-run dump and the hooks game code registers with the front end.
//
// Assumes the dump is compared byte for byte between runs: objects go in
// creation order, fields, readings and game-wide values under sorted keys,
// and every number is written by the field codecs. A reading is written only
// for a class that registered readings, so other components look as before. Templates are not part of any scene
// and are left out; references to them read "template:Name".
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/gui.h"
#include "engine/output_file.h"

namespace eng {

namespace {

std::vector<std::function<Json()>>& GameWideHooks() {
  static std::vector<std::function<Json()>> hooks;
  return hooks;
}

std::vector<std::function<void(World&)>>& SetupHooks() {
  static std::vector<std::function<void(World&)>> hooks;
  return hooks;
}

Json DumpComponent(const Component& c) {
  Json j;
  j["type"] = c.ClassName();
  j["enabled"] = c.enabled();
  Json fields = Json::object();
  if (const ClassInfo* info = c.classInfo())
    for (const FieldInfo* f : info->AllFields()) fields[f->name] = f->save(c);
  j["fields"] = fields;
  if (const ClassInfo* info = c.classInfo()) {
    Json readings = Json::object();
    for (const ReadingInfo* r : info->AllReadings()) readings[r->name] = r->read(c);
    if (!readings.empty()) j["readings"] = readings;
  }
  return j;
}

}  // namespace

void RegisterGameWideDump(std::function<Json()> fn) { GameWideHooks().push_back(std::move(fn)); }
void RegisterWorldSetup(std::function<void(World&)> fn) { SetupHooks().push_back(std::move(fn)); }
void RunWorldSetup(World& world) {
  for (auto& fn : SetupHooks()) fn(world);
}

Json DumpWorld(World& world) {
  Json out;
  out["scene"] = {{"index", world.activeSceneIndex()}, {"name", world.activeSceneName()}};
  out["frames"] = world.clock.frames;
  out["time"] = world.clock.time;
  Json objects = Json::array();
  for (SceneObject* o : world.AllObjects()) {
    if (o->isTemplate() || o->IsDestroyed()) continue;
    Json j;
    j["path"] = o->Path();
    j["tag"] = o->tag.text();
    j["layer"] = o->layer;
    j["active"] = o->activeOwn();
    j["activeInTree"] = o->activeInTree();
    j["position"] = FieldCodec<Vec3>::Save(o->transform().position());
    j["rotation"] = FieldCodec<Quat>::Save(o->transform().rotation());
    Json comps = Json::array();
    for (auto& c : o->components())
      if (!c->IsDestroyed()) comps.push_back(DumpComponent(*c));
    j["components"] = comps;
    objects.push_back(j);
  }
  out["objects"] = objects;
  Json game = Json::object();
  int n = 0;
  for (auto& fn : GameWideHooks()) {
    Json v = fn();
    if (v.is_object()) {
      for (auto& [k, x] : v.items()) game[k] = x;
    } else {
      game["value" + std::to_string(n)] = v;  // a hook that returned no object still shows
    }
    ++n;
  }
  out["gameWide"] = game;
  // What the last frame's GUI drew; empty lists before the first GUI frame.
  const GuiService* gui = world.FindService<GuiService>();
  out["frameDrawn"] = FrameShownJson(gui ? gui->frameShown() : GuiFrameShown{});
  // What was heard since the previous dump (and the listener's volume now).
  if (auto* audio = world.FindService<AudioService>())
    out["heard"] = audio->HeardSinceLastLook();
  else
    out["heard"] = {{"listenerVolume", FieldCodec<float>::Save(1.0f)}, {"started", Json::array()}};
  return out;
}

std::string WriteDump(World& world, const std::string& path) { return WriteDump(world, path, "--dump " + path); }

std::string WriteDump(World& world, const std::string& path, const std::string& who) {
  // A half-written file is never left behind: the old dump (if any) stays as it was.
  if (auto e = ReplaceFile(path, DumpWorld(world).dump(2) + "\n"); !e.empty()) return who + ": " + e;
  return "";
}

}  // namespace eng
