// Component conveniences; the lifecycle itself is driven by the World.
#include "engine/component.h"

#include "engine/reflect.h"
#include "engine/world.h"

namespace eng {

// The flag changes before the world is told, so its handler sees the new value. Without an object
// only the flag is set.
void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (object_) world().OnComponentEnabledChanged(this);
}

// The fallback text depends on the compiler and may be a mangled name.
std::string Component::ClassName() const { return info_ ? info_->name : typeid(*this).name(); }

void Component::CallLater(const std::string& operation, float seconds) { world().CallLater(this, operation, seconds); }
void Component::CallEvery(const std::string& operation, float first, float every) {
  world().CallEvery(this, operation, first, every);
}
// A null operation stands for all of this component's pending calls; the overload below passes one
// name.
void Component::CancelCalls() { world().CancelCalls(this, nullptr); }
void Component::CancelCalls(const std::string& operation) { world().CancelCalls(this, &operation); }
bool Component::IsCallPending(const std::string& operation) const { return world().IsCallPending(this, operation); }
void Component::StartRoutine(Routine routine) { world().StartRoutine(this, std::move(routine)); }
void Component::StopAllRoutines() { world().StopRoutines(this); }

}  // namespace eng
