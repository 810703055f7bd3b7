// The World owns the scene objects and runs the frame. One frame:
//
//   1. time advances (frame time x time scale)
//   2. OnFirstFrame for components that have not started and are enabled on active objects
//   3. services: pointer routing (canvases, touch controls), then the physics
//      step, with trigger/collision notices
//   4. scheduled calls that are due, then work handed to the main thread
//      from other threads (engine/main_thread_queue.h)
//   5. OnFrame
//   6. timed sequences (routines) whose wait is over
//   7. services: animation sampling
//   8. OnLateFrame
//   9. services: after-late (audio listener)
//  10. GUI passes (OnGuiPass; the GUI service decides how many)
//  11. services: render (window only)
//  12. end of frame: destroys that are due, then a pending scene load, then
//      input's one-frame flags are cleared
//
// Services run each of their hooks in one declared order (ServiceOrder),
// not in the order they were made. Headless and window front ends both call
// Frame(); only what feeds input and what draws differs.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/content_root.h"
#include "engine/device.h"
#include "engine/input.h"
#include "engine/main_thread_queue.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/reflect.h"

namespace eng {

// ---------------------------------------------------------------------------
// Time

struct FrameClock {
  float frameTime = 0;      // scaled frame time
  float realFrameTime = 0;  // the fixed or measured frame time
  float rate = 1;
  double time = 0;  // scaled seconds since start
  double realTime = 0;
  uint64_t frames = 0;  // frames completed
};

// ---------------------------------------------------------------------------
// Random: one seedable source (PCG32); same seed, same sequence on every machine.

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // Integer in [a, b); a when b <= a.
  int Between(int a, int b);
  // Float in [a, b] (inclusive at both ends).
  float Between(float a, float b);
  float Fraction() { return Between(0.0f, 1.0f); }

 private:
  uint64_t state_ = 0, inc_ = 0;
};

// ---------------------------------------------------------------------------
// Log: plain lines, no levels or timestamps. Lines may be written from any
// thread (an ad network's notices arrive on threads of their own); each line
// is written whole, and stays one line: a line holding a control byte (a
// newline or an escape in text from outside) is written with them as \n,
// \xNN (engine/message_text.h). Read captured lines on the main thread once
// the writers are done.

class Log {
 public:
  void Line(const std::string& text);
  void SetStdout(bool on) {
    std::lock_guard lock(mutex_);
    to_stdout_ = on;
  }
  bool OpenFile(const std::string& path);  // false if it cannot be opened
  // Writes out what the log file holds back; false once any write to it has
  // failed (a full disk), so the run can say the log is cut short.
  bool FlushFile();
  // Keeps every line in memory too (tests read them back).
  void SetCapture(bool on) {
    std::lock_guard lock(mutex_);
    capture_ = on;
  }
  const std::vector<std::string>& captured() const { return lines_; }
  void ClearCaptured() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  size_t Count(const std::string& text) const;
  bool Contains(const std::string& text) const { return Count(text) > 0; }

 private:
  mutable std::mutex mutex_;
  bool to_stdout_ = false;
  bool capture_ = false;
  std::ofstream file_;
  std::vector<std::string> lines_;
};

// ---------------------------------------------------------------------------
// Services: engine parts that step with the frame (physics, animation, GUI,
// audio, renderer). World::GetService<T>() makes one on first use.

class GuiService;
class PhysicsWorld;
class ClipService;
class AudioService;
class RenderService;
class SceneFiles;

// The one order in which services run each frame hook (and hear of scene
// unloads), whatever order they were made in. A service's place is its
// class's entry in kServiceOrderOf below; a class without one is the game's.
enum class ServiceOrder {
  SceneFiles,  // scene and template files (no frame hooks)
  Gui,         // canvases, the immediate GUI, touch controls
  // The game's own services (the ad networks), in the order they were made.
  // The game makes them at world set-up, before its first scene: they step
  // before the scene's engine parts, so an ad's notice that starts a clip is
  // sampled in the same frame.
  Game,
  Physics,
  Animation,
  Audio,
  Render,
};
template <class T>
inline constexpr ServiceOrder kServiceOrderOf = ServiceOrder::Game;
template <>
inline constexpr ServiceOrder kServiceOrderOf<SceneFiles> = ServiceOrder::SceneFiles;
template <>
inline constexpr ServiceOrder kServiceOrderOf<GuiService> = ServiceOrder::Gui;
template <>
inline constexpr ServiceOrder kServiceOrderOf<PhysicsWorld> = ServiceOrder::Physics;
template <>
inline constexpr ServiceOrder kServiceOrderOf<ClipService> = ServiceOrder::Animation;
template <>
inline constexpr ServiceOrder kServiceOrderOf<AudioService> = ServiceOrder::Audio;
template <>
inline constexpr ServiceOrder kServiceOrderOf<RenderService> = ServiceOrder::Render;

class Service {
 public:
  virtual ~Service() = default;
  // Before the physics step: routes the pointer to what it touches (canvas
  // widgets, touch controls), so this frame's presses and stick axes are
  // there for the physics notices and OnFrame.
  virtual void OnRoutePointer() {}
  virtual void OnPhysics(float /*dt*/) {}
  virtual void OnAfterFrame(float /*dt*/) {}
  virtual void OnAfterLateFrame(float /*dt*/) {}
  // Return true if this service ran the GUI passes itself.
  virtual bool OnGuiPasses() { return false; }
  virtual void OnRender() {}
  virtual void OnEndFrame() {}
  // Objects of the unloaded scene are gone (called after they are destroyed).
  virtual void OnSceneUnloaded() {}

  ServiceOrder order() const { return order_; }

 private:
  friend class World;
  ServiceOrder order_ = ServiceOrder::Game;
};

// ---------------------------------------------------------------------------
// Scenes

struct SceneEntry {
  int index = -1;
  std::string name;
  std::string file;  // path of the scene file
};

// Progress of a background scene load: rises to 0.9 once the scene is read,
// and stays there until activation is allowed; then 1 and done.
struct ScenePreparation {
  float progress = 0;
  bool mayFinish = true;
  bool finished = false;
  SceneEntry scene;
  bool prepared = false;
  std::string error;  // the file could not be read or checked (the run stops with it)
};

// Loads one scene file into the world; returns "" or an error naming the
// file, the object and the field. Set by the scene-file module.
using SceneFileLoader = std::function<std::string(World&, const SceneEntry&)>;
// Reads and checks a scene file without touching the world; "" when it would
// load. A load during play is checked first, so a broken file leaves the
// scene that is loaded now in place.
using SceneFileChecker = std::function<std::string(const SceneEntry&)>;

// ---------------------------------------------------------------------------

// The objects filed under one tag, in creation order (World's tag lists). An
// object that leaves leaves a gap (its place kept, the pointer null); the
// gaps are closed once they are half the list, so taking many out stays
// linear.
struct TagList {
  struct Slot {
    uint64_t made;
    SceneObject* object;
  };
  std::vector<Slot> slots;
  size_t gaps = 0;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- frame ----
  // Runs one frame with `dt` seconds of unscaled time.
  void Frame(float dt);
  // Runs the OnGuiPass steps once (called by the GUI service for each pass).
  void DispatchGuiPass();
  // The component whose OnGuiPass is running now (null outside one): what the
  // GUI notes as the drawer of each item.
  const Component* guiPassComponent() const { return gui_pass_current_; }
  FrameClock clock;
  Random random;
  Log log;
  Input input;

  // ---- content ----
  // The one folder every resource is read from: scenes, templates, clips,
  // sounds, fonts, textures, models. The program sets it from --content (or
  // where it found its content); a world starts with DefaultContentRoot().
  const std::string& contentRoot() const { return content_root_; }
  void SetContentRoot(std::string root) { content_root_ = std::move(root); }

  // ---- objects ----
  SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr);
  // Copies an object (a scene object or a template) with its children and
  // components' designer fields; references inside the copy point into the copy.
  SceneObject* Copy(const SceneObject* original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
  SceneObject* Copy(const SceneObject* original);
  // Destroyed at the end of the frame (the next frame's end when asked between
  // frames), or of the frame in which `delay` seconds (scaled) have passed.
  void Destroy(SceneObject* object, float delay = 0);
  void Destroy(Component* component, float delay = 0);
  // Destroys at once (tools and tests; game code uses Destroy).
  void DestroyAtOnce(SceneObject* object);
  void KeepAcrossLoads(SceneObject* object);

  // The first active object with this name / tag (creation order); null if none.
  SceneObject* FindNamed(const std::string& name) const;
  SceneObject* FindTagged(const std::string& tag) const;
  std::vector<SceneObject*> FindAllTagged(const std::string& tag) const;
  // By path from a root ("UiRoot/Panel/Button"); active objects only.
  SceneObject* FindByPath(const std::string& path) const;
  template <class T>
  T* FindFirstOf() const {
    for (auto& o : objects_)
      if (o->activeInTree() && !o->IsDestroyed() && !o->isTemplate())
        if (auto* t = o->Get<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAllOf() const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (o->activeInTree() && !o->IsDestroyed() && !o->isTemplate())
        for (auto* t : o->GetAll<T>()) out.push_back(t);
    return out;
  }
  // Every object, roots and children, in creation order (templates included).
  std::vector<SceneObject*> AllObjects() const;
  std::vector<SceneObject*> RootObjects() const;

  // While a batch is open, new components do not wake; EndBatch wakes them in
  // creation order. Scene files and Copy set fields inside a batch.
  void BeginBatch();
  void EndBatch();

  // ---- scheduled calls ----
  void CallLater(Component* owner, const std::string& operation, float delay);
  void CallEvery(Component* owner, const std::string& operation, float first, float every);
  void CancelCalls(Component* owner, const std::string* operation);
  bool IsCallPending(const Component* owner, const std::string& operation) const;

  // ---- routines ----
  void StartRoutine(Component* owner, Routine routine);
  void StopRoutines(const Component* owner);
  size_t RoutineCount() const { return routines_.size(); }

  // ---- scenes ----
  // Returns "" or an error naming two entries that share a build index or a name.
  std::string SetBuildList(std::vector<SceneEntry> scenes);
  const std::vector<SceneEntry>& buildList() const { return build_list_; }
  void SetSceneFileLoader(SceneFileLoader loader) { scene_loader_ = std::move(loader); }
  void SetSceneFileChecker(SceneFileChecker checker) { scene_checker_ = std::move(checker); }
  // Takes effect at the end of the current frame. Unknown scenes are logged and ignored.
  void SwitchScene(int build_index);
  void SwitchScene(const std::string& name);
  std::shared_ptr<ScenePreparation> PrepareScene(int build_index);
  std::shared_ptr<ScenePreparation> PrepareScene(const std::string& name);
  // Loads a scene at once (start-up, tests). Returns "" or the loader's error.
  std::string SwitchSceneNow(const SceneEntry& scene);
  const SceneEntry* FindScene(const std::string& name) const;
  const SceneEntry* FindScene(int build_index) const;
  int activeSceneIndex() const { return active_scene_.index; }
  const std::string& activeSceneName() const { return active_scene_.name; }
  // A scene file that failed to load during play stops the run with this error.
  const std::string& fatalError() const { return fatal_error_; }
  void SetFatalError(const std::string& e) {
    if (fatal_error_.empty()) fatal_error_ = e;
  }

  // ---- work from other threads ----
  // Run at step 4 of every frame; Post() from any thread.
  MainThreadQueue& mainThread() { return *main_thread_; }
  // The same queue, for a thread that may outlive the World.
  std::shared_ptr<MainThreadQueue> mainThreadShared() const { return main_thread_; }

  // ---- device and store ----
  Device& device() { return *device_; }
  void SetDevice(std::unique_ptr<Device> d) { device_ = std::move(d); }
  // The store is set by the front end (or a test); null until then.
  PrefStore& prefs() { return *prefs_; }
  bool hasPrefs() const { return prefs_ != nullptr; }
  void SetPrefs(std::shared_ptr<PrefStore> p) { prefs_ = std::move(p); }
  // Device notices, delivered to every component of every active object.
  // A watcher (a recording of the run) hears each one first: the notice and
  // its on/off (gained, paused; true for a low-memory notice).
  enum class Notice { Focus, Pause, LowMemory };
  void WatchNotices(std::function<void(Notice, bool)> watcher) { notice_watcher_ = std::move(watcher); }
  void SendFocusChange(bool has_focus);
  void SendPauseChange(bool paused);
  // Progress is saved at the moments the game may be stopped without a word:
  // the focus is lost, the game is paused or sent to the background, a scene
  // is unloaded. The front end sets what a save point does (save the store,
  // report a failure); `why` names the moment. Called after the components
  // heard of it, so what they wrote on hearing it is saved too.
  void SetSavePoint(std::function<void(const char* why)> fn) { save_point_ = std::move(fn); }
  void SavePoint(const char* why) {
    if (save_point_) save_point_(why);
  }
  void SendLowMemory();

  // ---- services ----
  template <class T>
  T& GetService() {
    auto it = services_.find(typeid(T));
    if (it != services_.end()) return static_cast<T&>(*it->second);
    auto s = std::make_unique<T>(*this);
    T& ref = *s;
    services_[typeid(T)] = s.get();
    AddService(std::move(s), kServiceOrderOf<T>);
    return ref;
  }
  template <class T>
  T* FindService() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  // The services in the order their hooks run (ServiceOrder).
  const std::vector<Service*>& servicesInOrder() const { return service_run_order_; }

  // ---- used by SceneObject and Component ----
  void AttachComponent(SceneObject* object, std::unique_ptr<Component> component);
  // `changed` lists the objects whose active-in-hierarchy flipped, parents first.
  void OnActiveChanged(const std::vector<SceneObject*>& changed);
  void OnComponentEnabledChanged(Component* component);
  // Files `object` under its tag, or takes it out, as its state says now
  // (active in the tree, no template, not being destroyed).
  void RefileByTag(SceneObject* object);
  // Calls a step on every component of an active object, safely against removal.
  void ForEachComponentOf(SceneObject* object, const std::function<void(Component&)>& fn);

 private:
  void ClearSlot(Component* component);
  struct Scheduled {
    Ref<Component> owner;
    std::string operation;
    double due = 0;
    float every = -1;  // < 0: once
    uint64_t seq = 0;
  };
  struct RunningRoutine {
    Ref<Component> owner;
    const Component* owner_raw = nullptr;
    Routine::Handle handle;
    uint64_t start_frame = 0;
    double resume_at = 0;
    uint64_t resume_frame = 0;
    bool dead = false;
  };
  struct DelayedDestroy {
    Ref<SceneObject> object;
    Ref<Component> component;
    double due = 0;
  };

  void Wake(Component* c);
  void SetLiveEnabled(Component* c, bool on);
  void RunStarts();
  void RunScheduled();
  void RunRoutines();
  bool ResumeRoutine(RunningRoutine& r);  // false when finished
  bool IsRunning(Routine::Handle h) const;
  void EndOfFrame();
  void DestroyNow(SceneObject* object);
  void ProcessDestroys();
  void ScheduleRoutineWait(RunningRoutine& r);
  void DestroyComponentNow(Component* c);
  void UnloadSceneObjects();
  void CompactComponents();
  SceneObject* CopyTree(const SceneObject* src, SceneObject* parent, CopyMap& map);
  void RequestLoad(const SceneEntry& scene);

  std::vector<std::unique_ptr<SceneObject>> objects_;
  friend class ObjectTag;
  void Retag(SceneObject* object, const std::string& text);
  void LeaveTagList(SceneObject* object);
  std::unordered_map<std::string, TagList> tag_lists_;
  uint64_t objects_made_ = 0;
  std::vector<Component*> components_;  // creation order, for dispatch
  // The same order, only classes with an OnGuiPass step (ClassInfo::guiPass;
  // unregistered classes too): a GUI pass costs nothing for the rest.
  std::vector<Component*> gui_pass_components_;
  const Component* gui_pass_current_ = nullptr;
  std::function<void(Notice, bool)> notice_watcher_;
  bool components_dirty_ = false;
  int batch_depth_ = 0;
  std::vector<Component*> batch_pending_;
  std::vector<Scheduled> scheduled_;
  uint64_t schedule_seq_ = 0;
  std::vector<RunningRoutine> routines_;
  std::vector<DelayedDestroy> delayed_destroys_;
  std::vector<Ref<SceneObject>> pending_destroys_;
  std::vector<Ref<Component>> pending_component_destroys_;
  bool objects_dirty_ = false;
  std::vector<Routine::Handle> running_;  // routines being resumed now, innermost last
  bool tearing_down_ = false;
  std::vector<SceneEntry> build_list_;
  SceneFileLoader scene_loader_;
  SceneFileChecker scene_checker_;
  SceneEntry active_scene_;
  int scene_handle_counter_ = 0;
  int current_scene_handle_ = 0;
  std::unique_ptr<SceneEntry> pending_load_;
  std::vector<std::shared_ptr<ScenePreparation>> async_loads_;
  std::string fatal_error_;
  std::unique_ptr<Device> device_;
  std::shared_ptr<PrefStore> prefs_;
  std::function<void(const char*)> save_point_;
  std::shared_ptr<MainThreadQueue> main_thread_ = std::make_shared<MainThreadQueue>();
  std::string content_root_ = DefaultContentRoot().path;
  // Runs `hook` on each service in ServiceOrder. A service made by a hook
  // joins at its place and runs from the next hook on.
  template <class F>
  void ForEachService(F hook) {
    const std::vector<Service*> now = service_run_order_;
    for (Service* s : now) hook(*s);
  }
  void AddService(std::unique_ptr<Service> service, ServiceOrder order);

  std::unordered_map<std::type_index, Service*> services_;
  std::vector<std::unique_ptr<Service>> services_made_;  // in the order made; go in reverse
  std::vector<Service*> service_run_order_;              // by ServiceOrder, then the order made
  bool in_frame_ = false;
};

}  // namespace eng
