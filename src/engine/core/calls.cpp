// The table behind engine/calls.h: per class and name, the argument lists
// registered, tried in registration order. Lookup is by the component's
// own class; registrations happen at start-up, before any call.
#include "engine/calls.h"

#include <map>
#include <utility>

namespace eng {

namespace {

struct Entry {
  size_t arity = 0;
  std::function<bool(Component&, const CallArgs&)> call;
};

std::map<std::pair<std::type_index, std::string>, std::vector<Entry>>& Table() {
  static std::map<std::pair<std::type_index, std::string>, std::vector<Entry>> table;
  return table;
}

}  // namespace

namespace call_detail {

void AddCall(std::type_index type, const std::string& name, size_t arity,
             std::function<bool(Component&, const CallArgs&)> call) {
  Table()[{type, name}].push_back({arity, std::move(call)});
}

}  // namespace call_detail

CallResult CallByNameWith(Component& target, const std::string& name, const CallArgs& args) {
  auto it = Table().find({std::type_index(typeid(target)), name});
  if (it == Table().end()) return CallResult::NoSuchCall;
  for (const Entry& e : it->second)
    if (e.arity == args.size() && e.call(target, args)) return CallResult::Called;
  return CallResult::WrongArguments;
}

CallResult CallOnObjectWith(SceneObject& object, const std::string& name, const CallArgs& args) {
  CallResult result = CallResult::NoSuchCall;
  for (auto& c : object.components()) {
    if (!c || c->IsDestroyed()) continue;
    CallResult r = CallByNameWith(*c, name, args);
    if (r == CallResult::Called) return r;
    if (r == CallResult::WrongArguments) result = r;
  }
  return result;
}

}  // namespace eng
