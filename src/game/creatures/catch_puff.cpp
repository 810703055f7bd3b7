// The catch puff. Its pieces are the MeshViews below it; each keeps its own
// colour and only its opacity follows the puff's age. Time is the game's, so
// the pause holds a puff in the air.
#include "game/creatures/catch_puff.h"

#include <algorithm>

#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<CatchPuff>("CatchPuff", [](auto& c) {
  c.Field("seconds", &CatchPuff::seconds);
  c.Field("startSize", &CatchPuff::startSize);
  c.Field("endSize", &CatchPuff::endSize);
  c.Field("opacity", &CatchPuff::opacity);
  c.Reading("age", [](const CatchPuff& p) { return eng::Json(p.age()); });
});

// ---------------------------------------------------------------------------
// Before the first frame

void CatchPuff::OnFirstFrame() {
  Show(0);
  world().Destroy(sceneObject(), std::max(seconds, 0.0f));
}

// ---------------------------------------------------------------------------
// Every frame

void CatchPuff::OnFrame() {
  age_ += world().clock.frameTime;
  Show(seconds > 0 ? std::min(age_ / seconds, 1.0f) : 1.0f);
}

// Quick to swell, slow to go: the size eases out, the opacity falls after it.
void CatchPuff::Show(float fraction) {
  const float grow = 1 - (1 - fraction) * (1 - fraction);
  const float size = startSize + (endSize - startSize) * grow;
  transform().localScale = {size, size, size};
  const float alpha = opacity * (1 - fraction * fraction);
  for (eng::MeshView* view : sceneObject()->GetAllBelow<eng::MeshView>()) view->material().color.a = alpha;
}

}  // namespace game
