// Keyframed animation of an object's parts.
//
// Clips are content files (content/clips/NAME.json, described in
// docs/clip-format.md): position, rotation (Euler degrees) and scale keys for
// the object itself ("") and its children by relative path ("Body/Tail").
//
// Two players drive the parts:
//   ClipPlayer  plays clips by name, several at once, blended by weight per
//              layer (the clip player the cat's props and doors use).
//   ClipMachine   a small state machine: named states, each a clip and a speed;
//              one state at a time (the rats' and dogs' bodies).
// Both are stepped by the ClipService after OnFrame on scaled time, so a
// time scale of 0 freezes every pose.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace eng {

// What happens when a clip's time runs past its length.
enum class ClipWrap {
  Default,   // the clip's own wrap mode (Once if the clip says Default too)
  Once,      // plays to the end, then stops; the parts keep the last frame
  Loop,      // starts over
  HoldLast,  // holds the last frame and keeps playing
};

// "Default", "Once", "Loop" or "HoldLast", as clip files and dumps write it.
std::string ClipWrapName(ClipWrap mode);

enum class PlayScope { Layer, Everything };

// Where a state's running time lands in its clip: the time to sample and
// whether a Once state has reached its end.
struct WrappedTime {
  float time = 0;
  bool finished = false;
};
WrappedTime WrapClipTime(ClipWrap mode, float time, float length);

struct VecKey {
  float time = 0;
  Vec3 value{0, 0, 0};
};

struct QuatKey {
  float time = 0;
  Quat value{1, 0, 0, 0};
};

// The keys of one part. Empty key lists leave that property alone.
struct ClipCurve {
  std::string path;  // relative to the animated object; "" = the object itself
  std::vector<VecKey> position;
  std::vector<VecKey> rotation;  // Euler degrees (pitch, yaw, roll), blended per angle
  std::vector<VecKey> scale;
  // Rotation keys as they come from models: blended the short way round
  // between keys. A part has either these or `rotation`, not both.
  std::vector<QuatKey> orientation = {};
};

class Clip {
 public:
  std::string name;
  float length = 0;  // the latest key time
  ClipWrap wrapMode = ClipWrap::Default;
  std::vector<ClipCurve> curves;

  // Reads a clip from its JSON form. `source` names the file in errors
  // ("clips/door_open.json"); on failure returns null and sets `error` to a
  // text naming the source and the key that is wrong.
  static std::shared_ptr<Clip> FromJson(const Json& j, const std::string& source, std::string& error);
  // Reads a clip file; `source` as above. The clip is named `name`.
  static std::shared_ptr<Clip> LoadFile(const std::string& path, const std::string& name, const std::string& source,
                                        std::string& error);
  // Length from the keys (for clips made in code).
  void ComputeLength();
  const ClipCurve* FindCurve(const std::string& path) const;

  // A key list's value at time t: linear between keys, held before the first
  // and after the last. An empty list gives zero.
  static Vec3 SampleKeys(const std::vector<VecKey>& keys, float t);
  // The same for rotation keys (normalised blend the short way round; identity when empty).
  static Quat SampleKeys(const std::vector<QuatKey>& keys, float t);
  // The same values, starting the search for the keys around `t` where the
  // last sample found them (`hint`, kept by the caller per key list): a clip
  // played forward finds its keys without a search.
  static Vec3 SampleKeys(const std::vector<VecKey>& keys, float t, uint32_t& hint);
  static Quat SampleKeys(const std::vector<QuatKey>& keys, float t, uint32_t& hint);
};

// Something on an object that brings clips of its own (a placed model). The
// clip players and state machines on that object or below it take a clip
// from the nearest one before the shared library, so a model's "rat_idle"
// and the clip file "rat_idle" never trade places.
class ClipSource {
 public:
  virtual ~ClipSource() = default;
  // The clip named so, or null.
  virtual std::shared_ptr<const Clip> OwnClip(const std::string& name) const = 0;
};

// The clip `name` as seen from `user`: from the nearest ClipSource on it or
// above it, else the world's clip library (null and `error` when neither has it).
std::shared_ptr<const Clip> FindClipFor(SceneObject& user, const std::string& name, std::string* error);

// Clips by name from <content root>/clips/NAME.json, each read once.
class ClipLibrary {
 public:
  ClipLibrary();
  explicit ClipLibrary(std::string content_root) : root_(std::move(content_root)) {}

  // Forgets cached clips.
  void SetContentRoot(std::string root);
  const std::string& contentRoot() const { return root_; }

  // Null (and `error` set, if given) when the file is missing or broken; the
  // failure is remembered so a broken file is read and reported only once.
  std::shared_ptr<const Clip> Get(const std::string& name, std::string* error = nullptr);
  // Clips made in code, found by their name before any file.
  void Add(std::shared_ptr<const Clip> clip);
  void Clear();

 private:
  std::string root_;
  std::map<std::string, std::shared_ptr<const Clip>> clips_;
  std::map<std::string, std::string> failures_;
};

// ---------------------------------------------------------------------------
// Pose writing shared by both players: values gathered per part and property,
// layer by layer, then written to the parts' local transforms.
//
// A clip is bound to the mixer once (when a player is given it): each of its
// curves gets the index of its part, and each part finds its object the first
// time it is written. A pose then works on flat arrays by index: no path is
// looked up and nothing is allocated per frame.

class PoseMixer {
 public:
  // Binds `clip` to this mixer's parts (new paths join the part list) and
  // returns the binding to pass to Add. The same clip gives the same binding.
  int Bind(std::shared_ptr<const Clip> clip);
  // Starts a new pose (clears what was gathered).
  void Begin();
  // Opens a layer. Layers must come from the highest to the lowest: a higher
  // layer takes its share of each property first, lower ones get the rest.
  void BeginLayer();
  // Adds the bound clip sampled at `time` with `weight` to the open layer.
  void Add(int binding, float time, float weight);
  void EndLayer();
  // Writes every property that got weight to the parts under `root`, in the
  // order of their paths. Parts that do not exist are skipped; each missing
  // path is reported once via `log`, as "<who> on <root's path>: ...".
  void Write(SceneObject& root, Log& log, const char* who);
  // The parts the bound clips move (each path once).
  int partCount() const { return static_cast<int>(parts_.size()); }

 private:
  struct Property {
    Vec3 sum{0, 0, 0};
    Quat rot_sum{0, 0, 0, 0};
    float remaining = 1;    // share left for lower layers
    float layer_sum = 0;    // weights of the open layer
    float layer_taken = 0;  // weight the open layer hands out
  };
  struct Part {
    std::string path;  // "" = the animated object itself
    Property position, rotation, scale;
    Ref<SceneObject> target;  // found on the first write; found again if it goes
    bool reported_missing = false;
  };
  struct KeyHints {
    uint32_t position = 0, rotation = 0, scale = 0;
  };
  struct Binding {
    std::shared_ptr<const Clip> clip;
    std::vector<int> part_of_curve;  // clip->curves[i] moves parts_[part_of_curve[i]]
    std::vector<KeyHints> hints;     // per curve, where its keys were last found
  };
  struct Entry {
    int binding;
    float time;
    float weight;
  };
  void Accumulate(Property& p, const Entry& e, const Vec3& value);
  void Accumulate(Property& p, const Entry& e, Quat q);

  std::vector<Part> parts_;
  std::vector<int> write_order_;  // indices into parts_, by path
  std::vector<Binding> bindings_;
  std::vector<Entry> layer_;
};

// ---------------------------------------------------------------------------
// ClipPlayer: the clip player.

class ClipPlayer;

class ClipTrack {
 public:
  std::string name;
  float speed = 1;
  ClipWrap wrapMode = ClipWrap::Default;
  int layer = 0;
  float weight = 0;
  float time = 0;        // seconds into the state; keeps growing while a Loop state plays
  bool enabled = false;  // playing

  float length() const;
  // time / length (0 for an empty clip).
  float progress() const;
  const Clip* clip() const { return clip_.get(); }
  // The wrap mode in force: the state's, else the clip's, else Once.
  ClipWrap EffectiveWrapMode() const;

 private:
  friend class ClipPlayer;
  std::shared_ptr<const Clip> clip_;
  bool fading_ = false;
  float fade_target_ = 0;
  float fade_rate_ = 0;  // weight per second
  bool stop_when_faded_ = false;
  bool fresh_ = false;  // started since the last step: sampled at its start time first
  int binding_ = -1;    // the clip bound to the player's mixer
};

class ClipPlayer : public Component {
 public:
  // ---- designer fields ----
  std::vector<std::string> clips;  // clip names (content/clips/NAME.json)
  std::string clip;                // the default clip
  bool autoPlay = true;            // plays `clip` whenever the component is enabled

  // Starts `name` from its beginning (or lets it run on if it is already
  // playing) at full weight and stops the others of its layer (or all).
  // False, and a log line, when there is no such clip.
  bool Play(const std::string& name, PlayScope mode = PlayScope::Layer);
  bool Play();  // the default clip
  // Fades `name` in over `fade_length` seconds and the others of its layer
  // (or all) out; those are stopped when their weight reaches 0.
  bool BlendTo(const std::string& name, float fade_length = 0.3f, PlayScope mode = PlayScope::Layer);
  // Stops and rewinds.
  void Stop(const std::string& name);
  void Stop();
  bool IsPlaying(const std::string& name) const;
  bool isPlaying() const;

  // Null when there is no clip of that name.
  ClipTrack* Track(const std::string& name);
  ClipTrack* operator[](const std::string& name) { return Track(name); }
  std::vector<ClipTrack*> States();
  // The states playing now, in the order their clips were first named (the
  // dump's "playing" reading).
  std::vector<const ClipTrack*> PlayingTracks() const;

  // A clip made in code, playable as `name`.
  void AddClip(std::shared_ptr<const Clip> c, const std::string& name);
  int clipCount() const { return static_cast<int>(states_.size()); }

  // Advances the playing states by `dt` seconds (scaled) and writes the pose.
  // Called by the ClipService.
  void Step(float dt);
  // Writes the current pose without advancing time.
  void Sample();

  // Operations for buttons and scheduled calls.
  void PlayOp(const std::string& name) { Play(name); }
  void BlendToOp(const std::string& name) { BlendTo(name); }
  void StopOp(const std::string& name) { Stop(name); }
  void StopAllOp() { Stop(); }

  void OnCreate() override;
  void OnSwitchOn() override;

 private:
  ClipTrack* FindNamed(const std::string& name) const;
  // Makes states for names in `clips` / `clip` that have none yet (fields may
  // be set after the component woke).
  void SyncClips();
  void StartState(ClipTrack& s);
  void StopState(ClipTrack& s);
  void WritePose();

  std::vector<std::unique_ptr<ClipTrack>> states_;
  std::set<std::string> failed_;  // names already reported as missing
  // The fields as last synced: a step syncs again only when they changed.
  std::vector<std::string> synced_clips_;
  std::string synced_clip_;
  bool synced_ = false;
  std::vector<ClipTrack*> playing_;  // reused by every pose
  PoseMixer mixer_;
};

// ---------------------------------------------------------------------------
// ClipMachine: the state machine.

struct MachineState {
  std::string state;
  std::string clip;
  float speed = 1;
  bool loop = true;  // false: holds the last frame at the end
};

template <>
struct FieldCodec<MachineState> : PlainCodec<MachineState> {
  static Json Save(const MachineState& v);
  static std::string Load(MachineState& v, const Json& j, LoadContext& ctx);
};

class ClipMachine : public Component {
 public:
  // ---- designer fields ----
  std::vector<MachineState> states;  // the first is the entry state
  float speed = 1;                   // multiplies every state's speed

  // Switches to `state` at once. With a negative `normalized_time` a state
  // that is already current runs on and any other starts at its beginning;
  // otherwise the state starts at that fraction of its clip.
  // False, and a log line, when there is no such state.
  bool Play(const std::string& state, float normalized_time = -1);
  bool InState(const std::string& state) const { return !current_.empty() && current_ == state; }
  const std::string& currentState() const { return current_; }
  // Seconds into the current state (speed applied) and that as a fraction of the clip.
  float stateTime() const { return time_; }
  float progress() const;

  // Advances by `dt` seconds (scaled) and writes the pose. While the
  // component is disabled nothing moves and nothing is written.
  void Step(float dt);

  // Operation for buttons and scheduled calls.
  void PlayOp(const std::string& state) { Play(state); }

  void OnCreate() override;

 private:
  const MachineState* FindDef(const std::string& state) const;
  std::shared_ptr<const Clip> ClipFor(const MachineState& def);

  // The current state's entry in `states` and its bound clip, kept from one
  // step to the next while the state and its clip name stay the same.
  const MachineState* CurrentDef();

  std::string current_;
  size_t current_index_ = 0;
  std::string bound_clip_name_;
  const Clip* bound_clip_ = nullptr;
  int bound_binding_ = -1;
  bool bound_ = false;
  float time_ = 0;
  bool fresh_ = false;
  std::map<std::string, std::shared_ptr<const Clip>> clips_;  // by clip name
  std::set<std::string> failed_;
  PoseMixer mixer_;
};

// ---------------------------------------------------------------------------

// Steps every ClipPlayer and ClipMachine after OnFrame, and holds the clip library.
class ClipService : public Service {
 public:
  explicit ClipService(World& world);

  // Clips under the world's content root (World::contentRoot); a root set on
  // the library itself holds until the world's root changes.
  ClipLibrary& library();
  // Both players call this when they wake.
  void Register(ClipPlayer* a);
  void Register(ClipMachine* a);

  void OnAfterFrame(float dt) override;
  void OnSceneUnloaded() override;

 private:
  void Prune();
  World& world_;
  ClipLibrary library_;
  std::string world_root_seen_;
  std::vector<Ref<ClipPlayer>> animations_;
  std::vector<Ref<ClipMachine>> animators_;
};

}  // namespace eng
