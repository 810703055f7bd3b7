// The pop-up queue: pictures that slide in from the top or bottom edge, stay
// a while and slide back out, one at a time, with the queue's sound as each
// one starts. It lives on the scene object "WindowsManager"; anyone adds a
// notice with WindowsManager::AddWindow(world, ...), or with
// achievements::Announce (announce.h) without this header.
//
// Times and speeds count the queue's GUI passes (several per frame), not
// seconds: `time` passes fully shown, `speed` pixels moved per pass.
#pragma once

#include <deque>
#include <memory>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "game/core/notice_queue.h"

namespace eng {
class Texture;
class World;
}  // namespace eng

namespace game {

// The edge a notice belongs to.
enum class Dock { Top = 0, Bottom = 1 };

// One notice. Built by the queue, laid out once when it is queued.
class PopUpWindow {
 public:
  Dock dockStyle = Dock::Top;
  float xPosition = 0;
  eng::Vec2 size{0, 0};  // 0: the texture's own width / height
  std::shared_ptr<eng::Texture> texture;
  float speed = 0;
  bool isActive = false;
  float timeShow = 0;

  // The four forms of AddWindow, with the screen height of the moment for
  // `Bottom`. False when the notice cannot be laid out (no texture and no size).
  bool SetValues(std::shared_ptr<eng::Texture> tex, float time, float speed_, float screen_height);
  bool SetValues(std::shared_ptr<eng::Texture> tex, eng::Vec2 size_, float time, float speed_, float screen_height);
  bool SetValues(std::shared_ptr<eng::Texture> tex, eng::Vec2 size_, Dock dock, float time, float speed_,
                 float screen_height);
  bool SetValues(std::shared_ptr<eng::Texture> tex, eng::Vec2 size_, Dock dock, float x_, float time, float speed_,
                 float screen_height);

  // Starts sliding in.
  void Activate();
  // Starts sliding out at once, from wherever it is.
  void Dectivate();
  bool HasDone() const { return done; }
  // One GUI pass: draws at the previous pass's offset, then advances.
  void Pass();

  // ---- read by tests and dumps ----
  eng::Vec2 restingPosition() const { return position; }
  float offset() const { return yPos; }
  float drawnWidth() const { return x; }
  float drawnHeight() const { return y; }
  bool isShowing() const { return showing; }
  bool isHiding() const { return hiding; }

 private:
  bool Layout(float screen_height);

  eng::Vec2 position{0, 0};
  bool showing = false;
  bool hiding = false;
  float timer = 0;
  float yPos = 0;
  bool done = false;
  float x = 0;
  float y = 0;
};

class WindowsManager : public eng::Component, public NoticeQueue {
 public:
  // ---- designer fields ----
  eng::Ref<eng::Speaker> audio;  // its own clip is the notice sound

  // ---- class-level: queue a notice on the active "WindowsManager" ----
  // Nothing happens when there is no such object or no queue on it.
  static void AddWindow(eng::World& world, std::shared_ptr<eng::Texture> texture, float time, float speed);
  static void AddWindow(eng::World& world, std::shared_ptr<eng::Texture> texture, eng::Vec2 size, float time,
                        float speed);
  static void AddWindow(eng::World& world, std::shared_ptr<eng::Texture> texture, eng::Vec2 size, Dock dock, float time,
                        float speed);
  static void AddWindow(eng::World& world, std::shared_ptr<eng::Texture> texture, eng::Vec2 size, Dock dock, float x,
                        float time, float speed);
  // The queue on the active "WindowsManager" object; null when there is none.
  static WindowsManager* InScene(eng::World& world);

  void OnGuiPass() override;

  // ---- operations (also callable by name, engine/calls.h, as "AddWindow") ----
  void NewWindow(std::shared_ptr<eng::Texture> texture, float time, float speed);
  // The missions hand their notices over through game::AddWindow (core/notice_queue.h).
  void AddWindow(std::shared_ptr<eng::Texture> texture, float time, float speed) override {
    NewWindow(std::move(texture), time, speed);
  }
  void NewWindow(std::shared_ptr<eng::Texture> texture, eng::Vec2 size, float time, float speed);
  void NewWindow(std::shared_ptr<eng::Texture> texture, eng::Vec2 size, Dock dock, float time, float speed);
  void NewWindow(std::shared_ptr<eng::Texture> texture, eng::Vec2 size, Dock dock, float x, float time, float speed);

  // ---- read by tests ----
  const std::deque<PopUpWindow>& waiting() const { return windows; }
  const PopUpWindow* active() const { return activeWindow.get(); }

 private:
  void Queue(PopUpWindow notice, bool laid_out);

  std::deque<PopUpWindow> windows;  // waiting, in arrival order
  std::unique_ptr<PopUpWindow> activeWindow;
};

}  // namespace game
