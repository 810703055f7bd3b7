// The World's device notices (focus, pause, low memory), delivered to every
// component that is on, on an active object, and followed by a save point
// where the moment calls for one.
#include "engine/world.h"

namespace eng {

void World::SendFocusChange(bool has_focus) {
  if (notice_watcher_) notice_watcher_(Notice::Focus, has_focus);
  for (auto* o : AllObjects())
    if (!o->is_template_)
      ForEachComponentOf(o, [&](Component& c) {
        if (c.live_enabled_) c.OnFocusChange(has_focus);
      });
  if (!has_focus) SavePoint("the focus was lost");
}

void World::SendPauseChange(bool paused) {
  if (notice_watcher_) notice_watcher_(Notice::Pause, paused);
  for (auto* o : AllObjects())
    if (!o->is_template_)
      ForEachComponentOf(o, [&](Component& c) {
        if (c.live_enabled_) c.OnPauseChange(paused);
      });
  if (paused) SavePoint("the game was paused");
}

void World::SendLowMemory() {
  if (notice_watcher_) notice_watcher_(Notice::LowMemory, true);
  for (auto* o : AllObjects())
    if (!o->is_template_)
      ForEachComponentOf(o, [&](Component& c) {
        if (c.live_enabled_) c.OnLowMemory();
      });
}

}  // namespace eng
