// The base of every behaviour. The World calls these steps, always on the
// main thread:
//
//   OnCreate()      once, when the component exists on an active object (for an
//                   object that starts inactive: when it is first activated).
//                   Scene files set every field before OnCreate.
//   OnSwitchOn()    after OnCreate, and whenever the component becomes
//                   effectively on (own flag on and object active in the tree).
//   OnFirstFrame()  once, at the start of the first frame in which the
//                   component is on and its object active, before any OnFrame.
//   OnFrame()       every frame while it is on and its object active.
//   OnLateFrame()   every frame after all OnFrame calls, routines and animation.
//   OnGuiPass()     in each immediate-mode GUI pass (several may come per frame).
//   OnSwitchOff()   when it stops being effectively on, and before OnRemove.
//   OnRemove()      once, when it or its object is destroyed (only if it woke).
//
// Physics notices go to every component of the object concerned while the
// object is active, whether the component's own flag is on or off: a
// switched-off component still hears that its object was hit:
//   OnZoneEnter/Exit, OnContactStart/End, OnWalkerHit.
// Device notices go only to components that are on, on active objects (what
// must hear the device while switched off keeps a switched-on helper):
//   OnFocusChange, OnPauseChange, OnLowMemory.
//
// Components cannot be copied or moved; Copy copies designer fields
// through the class registration (engine/reflect.h).
#pragma once

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace eng {

class Shape;
struct Contact;
struct WalkerHit;
struct ClassInfo;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  // Components are made from the engine's block pool, side by side in the
  // order they are made (core/block_pool.h), so an unload frees them in order.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject* sceneObject() const { return object_; }
  Transform& transform() const { return object_->transform(); }
  World& world() const { return object_->world(); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Own flag on and object active in the hierarchy.
  bool isLive() const { return enabled_ && object_ && object_->activeInTree() && !destroyed_; }
  // Between this component's OnSwitchOn and its OnSwitchOff.
  bool switchedOn() const { return live_enabled_; }

  // Registered class name (typeid name for unregistered test classes).
  std::string ClassName() const;
  const ClassInfo* classInfo() const { return info_; }

  // Scheduled calls of this component's registered operations, by name, on scaled time.
  void CallLater(const std::string& operation, float seconds);
  void CallEvery(const std::string& operation, float first, float every);
  void CancelCalls();
  void CancelCalls(const std::string& operation);
  bool IsCallPending(const std::string& operation) const;

  // Starts a timed sequence owned by this component; runs at once to its first wait.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

  std::shared_ptr<LifeToken> Life() const { return life_; }
  bool IsDestroyed() const { return destroyed_; }

  // ---- steps (see above) ----
  virtual void OnCreate() {}
  virtual void OnSwitchOn() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnGuiPass() {}
  virtual void OnSwitchOff() {}
  virtual void OnRemove() {}

  // ---- notices ----
  virtual void OnZoneEnter(Shape& /*other*/) {}
  virtual void OnZoneExit(Shape& /*other*/) {}
  virtual void OnContactStart(const Contact& /*collision*/) {}
  virtual void OnContactEnd(const Contact& /*collision*/) {}
  virtual void OnWalkerHit(const WalkerHit& /*hit*/) {}
  virtual void OnFocusChange(bool /*has_focus*/) {}
  virtual void OnPauseChange(bool /*paused*/) {}
  virtual void OnLowMemory() {}

 private:
  friend class World;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  const ClassInfo* info_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;           // OnCreate delivered
  bool first_frame_done_ = false;  // OnFirstFrame delivered
  bool destroyed_ = false;         // destroy requested (takes effect at end of frame)
  bool live_enabled_ = false;      // OnSwitchOn delivered and OnSwitchOff not yet
  bool ran_routines_ = false;      // started a routine once: its teardown looks for them
  size_t world_slot_ = 0;          // its place in the world's dispatch list
  size_t gui_slot_ = SIZE_MAX;     // its place in the world's GUI-pass list (SIZE_MAX: not in it)
  std::shared_ptr<LifeToken> life_ = MakeLifeToken();
};

}  // namespace eng
