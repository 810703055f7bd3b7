/*
 * A random picture and the link at its index are chosen together in ChangeNativeAdd, which
 * OnFirstFrame runs at once and then on a timer. The private url carries the link from there to
 * OpenURL, so a tap opens the link stored by the latest change.
 */
#include "game/shell/native_add_cross.h"

#include "engine/device.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<NativeAddCross>("NativeAddCross", [](auto& c) {
  c.Field("ImageObj", &NativeAddCross::ImageObj);
  c.Field("AllSprites", &NativeAddCross::AllSprites);
  c.Field("AllURL", &NativeAddCross::AllURL);
  c.Op("ChangeNativeAdd", &NativeAddCross::ChangeNativeAdd);
  c.Op("OpenURL", &NativeAddCross::OpenURL);
});

namespace {
constexpr float kEverySeconds = 5;
}

void NativeAddCross::OnFirstFrame() {
  ChangeNativeAdd();
  CallEvery("ChangeNativeAdd", kEverySeconds, kEverySeconds);
}

void NativeAddCross::ChangeNativeAdd() {
  if (AllSprites.empty()) return;
  int i = world().random.Between(0, static_cast<int>(AllSprites.size()));
  if (ImageObj) ImageObj->texture = AllSprites[i];
  // AllURL may be shorter than AllSprites: with three pictures and two links, index 2 takes the
  // other branch and leaves the tile without a link.
  if (static_cast<size_t>(i) < AllURL.size()) {
    url = AllURL[i];
  } else {
    // A picture without a link: nothing to open rather than the last picture's link.
    url.clear();
    world().log.Line("NativeAddCross on \"" + sceneObject()->name + "\": picture " + std::to_string(i) +
                     " has no link in AllURL");
  }
}

void NativeAddCross::OpenURL() {
  if (url.empty()) return;
  world().device().OpenAddress(url);
}

}  // namespace game
