/*
 * Registers three test components by name as the program starts, through the initialisers of
 * namespace-scope constants, and binds field and operation names to members of Mover; FastMover
 * declares Mover as its base and adds only boost.
 */
#include "test_components.h"

namespace scene_test {

static const bool kMover = eng::RegisterComponent<Mover>("Mover", [](auto& c) {
  c.Field("speed", &Mover::speed);
  c.Field("count", &Mover::count);
  c.Field("flag", &Mover::flag);
  c.Field("label", &Mover::label);
  c.Field("dir", &Mover::dir);
  c.Field("tint", &Mover::tint);
  c.Field("target", &Mover::target);
  c.Field("buddy", &Mover::buddy);
  c.Field("waypoints", &Mover::waypoints);
  c.Field("onPress", &Mover::onPress);
  c.Op("Poke", &Mover::Poke);
  c.Op("Add", &Mover::Add);
});

static const bool kFastMover = eng::RegisterComponent<FastMover>("FastMover", [](auto& c) {
  c.template Base<Mover>();
  c.Field("boost", &FastMover::boost);
});

static const bool kMarker = eng::RegisterComponent<Marker>("Marker", [](auto&) {});

}  // namespace scene_test
