// The pop-up queue as other components see it: the component on the active
// scene object "WindowsManager" that takes notices offers AddWindow(texture,
// time, speed): a picture that slides in from the top edge at its own size,
// stays `time` GUI passes and moves `speed` pixels a pass. Callers never need
// the queue's own header; with no such object (or no queue on it) a notice
// is simply not shown.
#pragma once

#include <memory>

namespace eng {
class Texture;
class World;
}  // namespace eng

namespace game {

class NoticeQueue {
 public:
  virtual ~NoticeQueue() = default;
  virtual void AddWindow(std::shared_ptr<eng::Texture> texture, float time, float speed) = 0;
};

// The object name the queue is looked up by.
inline constexpr const char* kNoticeQueueName = "WindowsManager";

// Finds the active "WindowsManager" object and hands the notice to the first
// of its components that is a NoticeQueue; does nothing without one.
// Returns whether a queue took it.
bool AddWindow(eng::World& world, std::shared_ptr<eng::Texture> texture, float time, float speed);

}  // namespace game
