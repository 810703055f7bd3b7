// Clips: reading the JSON form, sampling key lists, and the library
// that loads clips by name from content/clips/.
//
// Assumes clip files are small (a few parts, tens of keys), so a clip is read
// whole and kept for the rest of the run. Keys are sorted by time when read
// (an out-of-order key is an error, so a typo never silently reorders a
// motion); sampling finds the two keys around the time (where the last
// sample found them, else by a binary search) and blends linearly between them.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/animation.h"
#include "engine/content_root.h"
#include "engine/file_budget.h"
#include "engine/json_file.h"
#include "engine/world.h"

namespace eng {

// ---------------------------------------------------------------------------
// Wrap modes

WrappedTime WrapClipTime(ClipWrap mode, float time, float length) {
  // Written as !(length > 0) so that NaN lands here along with zero and negative lengths; fmod by
  // zero below would give NaN. A clip with no length is finished at once under Once or Default,
  // while Loop and HoldLast stay at time 0 and never finish.
  if (!(length > 0)) return {0, mode == ClipWrap::Once || mode == ClipWrap::Default};
  switch (mode) {
    case ClipWrap::Loop: {
      // fmod keeps the sign of the time, so a state running backwards needs the shift. With length
      // 2, time 5 gives 1, and time -0.5 gives -0.5 and then 1.5.
      float t = std::fmod(time, length);
      if (t < 0) t += length;
      return {t, false};
    }
    case ClipWrap::HoldLast:
      return {Clamp(time, 0, length), false};
    // A Default that reaches this point behaves as Once; ClipTrack::EffectiveWrapMode resolves it
    // before calling.
    case ClipWrap::Default:
    case ClipWrap::Once:
      break;
  }
  // The end itself counts as finished, yet the time returned is the full length, so a caller that
  // writes the pose before it acts on the flag, as ClipPlayer::Step does, still shows the last
  // keys.
  if (time >= length) return {length, true};
  if (time < 0) return {0, true};  // a reversed state ran back past its start
  return {time, false};
}

// ---------------------------------------------------------------------------
// Reading clips

namespace {

// One table serves both directions, ReadClip from name to mode and ClipWrapName from mode to name,
// so a new mode needs a single entry here. The error text in ReadClip lists the names by hand.
const std::vector<std::pair<std::string, ClipWrap>>& WrapNames() {
  static const std::vector<std::pair<std::string, ClipWrap>> names = {{"Default", ClipWrap::Default},
                                                                      {"Once", ClipWrap::Once},
                                                                      {"Loop", ClipWrap::Loop},
                                                                      {"HoldLast", ClipWrap::HoldLast}};
  return names;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::string ClipWrapName(ClipWrap mode) {
  for (auto& [name, m] : WrapNames())
    if (m == mode) return name;
  // A value outside the table is shown as its number.
  return std::to_string(static_cast<int>(mode));
}

namespace {

// Reads a key list; `where` is the JSON location for messages.
std::string ReadKeys(const Json& j, const std::string& where, std::vector<VecKey>& out) {
  // An empty string means success here and in ReadClip. After an error `out` may already hold the
  // keys before the bad one; FromJson then drops the whole clip.
  if (!j.is_array()) return where + ": expected a list of keys";
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& k = j[i];
    std::string at = where + "[" + std::to_string(i) + "]";
    if (!k.is_object()) return at + ": expected {\"time\": seconds, \"value\": [x, y, z]}";
    // Runs before the checks for missing members, so a misspelt "tme" is reported as an unknown
    // key and not as a missing "time".
    for (auto it = k.begin(); it != k.end(); ++it)
      if (it.key() != "time" && it.key() != "value") return at + ": unknown key " + Quoted(it.key());
    if (!k.contains("time")) return at + ": missing \"time\"";
    if (!k.contains("value")) return at + ": missing \"value\"";
    const Json& t = k["time"];
    if (!t.is_number()) return at + ".time: expected a number";
    float time = t.get<float>();
    if (!std::isfinite(time) || time < 0) return at + ".time: must be a number of seconds >= 0";
    // Equal times pass, which gives a step: with keys at 0, 1, 1, 2 the value blends towards the
    // second key until time 1 and continues from the third key at 1 exactly.
    if (!out.empty() && time < out.back().time)
      return at + ".time: " + FloatText(time) + " comes before the previous key's " + FloatText(out.back().time);
    const Json& v = k["value"];
    // The array and size tests must come first, since the element tests index up to v[2].
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
      return at + ".value: expected [x, y, z] (three numbers)";
    Vec3 value{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
      return at + ".value: numbers must be finite";
    out.push_back({time, value});
  }
  return "";
}

std::string ReadClip(const Json& j, Clip& clip) {
  if (!j.is_object()) return "expected an object with \"curves\"";
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k != "name" && k != "wrapMode" && k != "curves")
      return "unknown key " + Quoted(k) + " (expected name, wrapMode, curves)";
  }
  if (j.contains("name")) {
    if (!j["name"].is_string()) return "name: expected a string";
    clip.name = j["name"].get<std::string>();
  }
  if (j.contains("wrapMode")) {
    const Json& w = j["wrapMode"];
    bool found = false;
    // A wrapMode that is not a string leaves `found` false and gets the same message as an unknown
    // name.
    if (w.is_string())
      for (auto& [n, m] : WrapNames())
        if (n == w.get<std::string>()) {
          clip.wrapMode = m;
          found = true;
        }
    if (!found) return "wrapMode: expected one of Default, Once, Loop, HoldLast";
  }
  if (!j.contains("curves")) return "missing \"curves\"";
  const Json& curves = j["curves"];
  if (!curves.is_array()) return "curves: expected a list";
  for (size_t i = 0; i < curves.size(); ++i) {
    const Json& c = curves[i];
    std::string at = "curves[" + std::to_string(i) + "]";
    if (!c.is_object()) return at + ": expected an object with \"path\" and keys";
    if (!c.contains("path") || !c["path"].is_string())
      return at + ".path: expected a string (\"\" for the object itself)";
    ClipCurve curve;
    curve.path = c["path"].get<std::string>();
    // From here on messages carry the path as well as the index, such as curves[2] ("Tail").
    at += " (" + Quoted(curve.path) + ")";
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& k = it.key();
      if (k != "path" && k != "position" && k != "rotation" && k != "scale")
        return at + ": unknown key " + Quoted(k) + " (expected path, position, rotation, scale)";
    }
    // The curve is not in the clip yet, so this finds only earlier ones. PoseMixer::Bind maps
    // equal paths to one part, so a duplicate would add its weight to that part twice.
    if (clip.FindCurve(curve.path)) return at + ".path: the same part appears twice";
    std::string err;
    if (c.contains("position") && !(err = ReadKeys(c["position"], at + ".position", curve.position)).empty())
      return err;
    if (c.contains("rotation") && !(err = ReadKeys(c["rotation"], at + ".rotation", curve.rotation)).empty())
      return err;
    if (c.contains("scale") && !(err = ReadKeys(c["scale"], at + ".scale", curve.scale)).empty()) return err;
    // An empty key list counts as absent, so "position": [] alone is refused here.
    if (curve.position.empty() && curve.rotation.empty() && curve.scale.empty())
      return at + ": no position, rotation or scale keys";
    clip.curves.push_back(std::move(curve));
  }
  return "";
}

}  // namespace

std::shared_ptr<Clip> Clip::FromJson(const Json& j, const std::string& source, std::string& error) {
  auto clip = std::make_shared<Clip>();
  std::string err = ReadClip(j, *clip);
  if (!err.empty()) {
    error = source + ": " + err;
    return nullptr;
  }
  // Must follow reading, as the length comes from the finished key lists.
  clip->ComputeLength();
  return clip;
}

std::shared_ptr<Clip> Clip::LoadFile(const std::string& path, const std::string& name, const std::string& source,
                                     std::string& error) {
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing, so it ends in
  // the same message.
  if (!std::filesystem::exists(path, ec)) {
    error = source + ": cannot open the file";
    return nullptr;
  }
  std::string text;
  if (error = ReadBudgeted(path, FileKind::Clip, text); !error.empty()) return nullptr;
  Json j;
  if (error = ParseJsonText(text, source, j); !error.empty()) return nullptr;
  auto clip = FromJson(j, source, error);
  // A name inside the file wins over the requested one.
  if (clip && clip->name.empty()) clip->name = name;
  return clip;
}

// Takes the latest last key over all channels; looking only at back() relies on keys sorted by
// time. If position ends at 1.2 and rotation at 2, the length is 2 and position holds its last
// value from 1.2 on. Call it again after changing keys.
void Clip::ComputeLength() {
  length = 0;
  for (auto& c : curves) {
    for (auto* keys : {&c.position, &c.rotation, &c.scale})
      if (!keys->empty()) length = std::max(length, keys->back().time);
    if (!c.orientation.empty()) length = std::max(length, c.orientation.back().time);
  }
}

// Returns the first match, or null. The pointer goes into `curves`, so it is no longer valid once
// that vector reallocates.
const ClipCurve* Clip::FindCurve(const std::string& path) const {
  for (auto& c : curves)
    if (c.path == path) return &c;
  return nullptr;
}

namespace {

// The first key after `t` (the keys' end if none), as a binary search finds
// it; `hint` is tried first, then the key after it.
template <class Key>
size_t NextKey(const std::vector<Key>& keys, float t, uint32_t& hint) {
  const size_t n = keys.size();
  // True when `next` splits the list at t: the key before is at or before t, the key at `next` is
  // later. The ends count as open, so 0 means before the first key and n means at or past the
  // last.
  auto fits = [&](size_t next) {
    return (next == 0 || keys[next - 1].time <= t) && (next == n || t < keys[next].time);
  };
  size_t next = hint;
  // The range test must come first, because a hint left from a longer list would index past the
  // end.
  if (next > n || !fits(next)) {
    // Covers playback that has just crossed one key; larger jumps, a loop's return to the start
    // and reversed play across a key use the search.
    if (next < n && fits(next + 1))
      ++next;
    else
      next = static_cast<size_t>(
          std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; }) -
          keys.begin());
  }
  hint = static_cast<uint32_t>(next);
  return next;
}

}  // namespace

Vec3 Clip::SampleKeys(const std::vector<VecKey>& keys, float t) {
  uint32_t hint = 0;
  return SampleKeys(keys, t, hint);
}

Quat Clip::SampleKeys(const std::vector<QuatKey>& keys, float t) {
  uint32_t hint = 0;
  return SampleKeys(keys, t, hint);
}

// Outside the keys the nearest end value holds, with no extrapolation. Between keys (0,0,0) at 0
// and (4,0,0) at 2, time 0.5 gives f = 0.25 and the value (1,0,0). The hint is updated for the
// next call, so each key list needs its own.
Vec3 Clip::SampleKeys(const std::vector<VecKey>& keys, float t, uint32_t& hint) {
  if (keys.empty()) return {0, 0, 0};
  const size_t next = NextKey(keys, t, hint);
  if (next == 0) return keys.front().value;
  if (next == keys.size()) return keys.back().value;
  const VecKey& a = keys[next - 1];
  const VecKey& b = keys[next];
  float f = (t - a.time) / (b.time - a.time);  // b.time > t >= a.time, so no division by zero
  return a.value + (b.value - a.value) * f;
}

Quat Clip::SampleKeys(const std::vector<QuatKey>& keys, float t, uint32_t& hint) {
  if (keys.empty()) return {1, 0, 0, 0};
  const size_t next = NextKey(keys, t, hint);
  if (next == 0) return keys.front().value;
  if (next == keys.size()) return keys.back().value;
  const QuatKey& a = keys[next - 1];
  const QuatKey& b = keys[next];
  // NextKey guarantees b.time > t >= a.time here too, so the divisor is above zero.
  return Nlerp(a.value, b.value, (t - a.time) / (b.time - a.time));
}

// ---------------------------------------------------------------------------
// Library

ClipLibrary::ClipLibrary() : root_(DefaultContentRoot().path) {}

void ClipLibrary::SetContentRoot(std::string root) {
  root_ = std::move(root);
  // Both maps hold results for the old root. Clips already handed out live on through their
  // shared_ptr.
  Clear();
}

void ClipLibrary::Clear() {
  clips_.clear();
  failures_.clear();
}

void ClipLibrary::Add(std::shared_ptr<const Clip> clip) {
  if (!clip) return;
  // Get looks in clips_ first, but a name should stand in one map only, so an earlier failure is
  // forgotten.
  failures_.erase(clip->name);
  clips_[clip->name] = std::move(clip);
}

std::shared_ptr<const Clip> ClipLibrary::Get(const std::string& name, std::string* error) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  // A failed name is not tried on disk again until Add supplies that clip or Clear empties the
  // map.
  if (auto it = failures_.find(name); it != failures_.end()) {
    if (error) *error = it->second;
    return nullptr;
  }
  std::string path = root_ + "/clips/" + name + ".json";
  std::string err;
  std::shared_ptr<Clip> clip;
  // The empty test guards front(). "cat/walk" passes and becomes clips/cat/walk.json under the
  // root; "../walk", "/walk" and even "a..b" are refused.
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
    err = "clip name " + Quoted(name) + " is not a name under clips/";
  else if (err = RefuseFolder(path); err.empty())
    clip = Clip::LoadFile(path, name, path, err);
  if (!clip) {
    failures_[name] = err;
    if (error) *error = err;
    return nullptr;
  }
  // Stored under the requested name, even if the file names itself differently, so the next Get
  // with the same name finds it.
  clips_[name] = clip;
  return clip;
}

// ---------------------------------------------------------------------------
// Clips of the object's own (models) before the library

std::shared_ptr<const Clip> FindClipFor(SceneObject& user, const std::string& name, std::string* error) {
  // Searches from the user up through its parents, so the nearest object's clip wins over one
  // further up and over the library. `error` is left untouched when a source supplies the clip.
  for (SceneObject* o = &user; o; o = o->parent())
    for (ClipSource* source : o->GetAll<ClipSource>())
      if (auto c = source->OwnClip(name)) return c;
  return user.world().GetService<ClipService>().library().Get(name, error);
}

}  // namespace eng
