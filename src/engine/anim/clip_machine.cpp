// The animation state machine: one current state at a time, each state a
// clip played at its own speed, looping or holding its last frame.
//
// The first state in the list is the entry state, entered on the first step.
// Play() switches at once (no blending). The ClipService steps only
// animators that are enabled on active objects, so a disabled ClipMachine leaves
// the parts where it last put them and its state time stands still until it
// is enabled again.
#include "engine/animation.h"

namespace eng {

Json FieldCodec<MachineState>::Save(const MachineState& v) {
  return Json{{"state", v.state}, {"clip", v.clip}, {"speed", FieldCodec<float>::Save(v.speed)}, {"loop", v.loop}};
}

std::string FieldCodec<MachineState>::Load(MachineState& v, const Json& j, LoadContext&) {
  if (!j.is_object()) return "expected {\"state\", \"clip\", \"speed\", \"loop\"}";
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k != "state" && k != "clip" && k != "speed" && k != "loop")
      return "unknown key \"" + k + "\" (expected state, clip, speed, loop)";
  }
  MachineState d;
  if (!j.contains("state") || !j["state"].is_string() || j["state"].get<std::string>().empty())
    return "state: expected a state name";
  d.state = j["state"].get<std::string>();
  if (!j.contains("clip") || !j["clip"].is_string()) return "clip: expected a clip name";
  d.clip = j["clip"].get<std::string>();
  if (j.contains("speed")) {
    if (!j["speed"].is_number()) return "speed: expected a number";
    d.speed = j["speed"].get<float>();
  }
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) return "loop: expected true or false";
    d.loop = j["loop"].get<bool>();
  }
  v = std::move(d);
  return "";
}

void ClipMachine::OnCreate() { world().GetService<ClipService>().Register(this); }

const MachineState* ClipMachine::FindDef(const std::string& state) const {
  for (auto& d : states)
    if (d.state == state) return &d;
  return nullptr;
}

std::shared_ptr<const Clip> ClipMachine::ClipFor(const MachineState& def) {
  if (auto it = clips_.find(def.clip); it != clips_.end()) return it->second;
  if (failed_.count(def.clip)) return nullptr;
  std::string err;
  auto c = FindClipFor(*sceneObject(), def.clip, &err);
  if (!c) {
    failed_.insert(def.clip);
    world().log.Line("ClipMachine on " + sceneObject()->Path() + ", state \"" + def.state + "\": " + err);
    return nullptr;
  }
  clips_[def.clip] = c;
  return c;
}

bool ClipMachine::Play(const std::string& state, float normalized_time) {
  const MachineState* def = FindDef(state);
  if (!def) {
    world().log.Line("ClipMachine on " + sceneObject()->Path() + ": no state \"" + state + "\"");
    return false;
  }
  if (normalized_time < 0) {
    if (current_ == state) return true;
    time_ = 0;
  } else {
    auto c = ClipFor(*def);
    time_ = normalized_time * (c ? c->length : 0);
  }
  current_ = state;
  current_index_ = static_cast<size_t>(def - states.data());
  fresh_ = true;
  return true;
}

const MachineState* ClipMachine::CurrentDef() {
  if (current_index_ < states.size() && states[current_index_].state == current_) return &states[current_index_];
  const MachineState* def = FindDef(current_);
  if (def) current_index_ = static_cast<size_t>(def - states.data());
  return def;
}

float ClipMachine::progress() const {
  const MachineState* def = FindDef(current_);
  if (!def) return 0;
  auto it = clips_.find(def->clip);
  if (it == clips_.end() || !(it->second->length > 0)) return 0;
  return time_ / it->second->length;
}

void ClipMachine::Step(float dt) {
  if (states.empty()) return;
  if (current_.empty()) {
    current_ = states.front().state;
    current_index_ = 0;
    time_ = 0;
    fresh_ = true;
  }
  const MachineState* def = CurrentDef();
  if (!def) return;  // the state list was changed under us; Play() picks a new state
  if (!bound_ || def->clip != bound_clip_name_) {
    auto c = ClipFor(*def);
    bound_clip_ = c.get();
    bound_binding_ = c ? mixer_.Bind(c) : -1;
    bound_clip_name_ = def->clip;
    bound_ = true;
  }
  if (!fresh_) time_ += dt * def->speed * speed;
  fresh_ = false;
  if (!bound_clip_) return;
  WrappedTime t = WrapClipTime(def->loop ? ClipWrap::Loop : ClipWrap::HoldLast, time_, bound_clip_->length);
  mixer_.Begin();
  mixer_.BeginLayer();
  mixer_.Add(bound_binding_, t.time, 1);
  mixer_.EndLayer();
  mixer_.Write(*sceneObject(), world().log, "ClipMachine");
}

static const bool kClipMachineRegistered = RegisterComponent<ClipMachine>("ClipMachine", [](auto& c) {
  c.Field("states", &ClipMachine::states);
  c.Field("speed", &ClipMachine::speed);
  c.Op("Play", &ClipMachine::PlayOp);
  c.Reading("state", [](const ClipMachine& m) { return Json(m.currentState()); });
  c.Reading("stateTime", [](const ClipMachine& m) { return FieldCodec<float>::Save(m.stateTime()); });
});

}  // namespace eng
