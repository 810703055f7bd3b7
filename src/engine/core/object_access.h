// The engine's own writes of a scene object's engine state, for engine code
// outside the World (the scene loader marks the templates it builds) and for
// the engine's tests. Not a public header: game code reads the state through
// SceneObject::isTemplate(), sceneHandle() and keptAcrossLoads() only.
#pragma once

#include "engine/object.h"
#include "engine/world.h"

namespace eng {

struct SceneObjectAccess {
  // A template belongs to no scene.
  static void MarkTemplate(SceneObject& o) {
    o.is_template_ = true;
    o.scene_handle_ = -1;
    o.world().RefileByTag(&o);
  }
};

}  // namespace eng
