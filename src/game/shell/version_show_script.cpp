/*
 * Hands out the version compiled in as CATGAME_VERSION and writes it to the label; the build stops
 * without that macro, and an object without a Text is left alone.
 */
#include "game/shell/version_show_script.h"

#include "engine/reflect.h"
#include "engine/ui.h"

#ifndef CATGAME_VERSION
#error "CATGAME_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace game {

static const bool kRegistered = eng::RegisterComponent<VersionShowScript>(
    "VersionShowScript", [](auto& c) { c.Field("version", &VersionShowScript::version); });

const char* BuildVersion() { return CATGAME_VERSION; }

void VersionShowScript::OnFirstFrame() {
  if (auto* label = sceneObject()->Get<eng::Text>()) label->text = "V" + version;
}

}  // namespace game
