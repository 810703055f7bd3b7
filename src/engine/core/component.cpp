// Component conveniences; the lifecycle itself is driven by the World.
#include "engine/component.h"

#include "engine/reflect.h"
#include "engine/world.h"

namespace eng {

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (object_) world().OnComponentEnabledChanged(this);
}

std::string Component::ClassName() const { return info_ ? info_->name : typeid(*this).name(); }

void Component::Invoke(const std::string& operation, float seconds) { world().Invoke(this, operation, seconds); }
void Component::InvokeRepeating(const std::string& operation, float first, float every) {
  world().InvokeRepeating(this, operation, first, every);
}
void Component::CancelInvoke() { world().CancelInvoke(this, nullptr); }
void Component::CancelInvoke(const std::string& operation) { world().CancelInvoke(this, &operation); }
bool Component::IsInvoking(const std::string& operation) const { return world().IsInvoking(this, operation); }
void Component::StartRoutine(Routine routine) { world().StartRoutine(this, std::move(routine)); }
void Component::StopAllRoutines() { world().StopRoutines(this); }

}  // namespace eng
