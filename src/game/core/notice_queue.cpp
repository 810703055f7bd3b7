// The lookup behind game::AddWindow (see the header).
#include "game/core/notice_queue.h"

#include <vector>

#include "engine/component.h"
#include "engine/world.h"

namespace game {

bool AddWindow(eng::World& world, std::shared_ptr<eng::Texture> texture, float time, float speed) {
  eng::SceneObject* holder = world.FindNamed(kNoticeQueueName);
  if (!holder) return false;
  std::vector<NoticeQueue*> queues = holder->GetAll<NoticeQueue>();
  // Calling front() on an empty vector is undefined behaviour, so this test must stay ahead of the
  // hand-over below; an object without a queue yields false instead.
  if (queues.empty()) return false;
  queues.front()->AddWindow(std::move(texture), time, speed);
  return true;
}

}  // namespace game
