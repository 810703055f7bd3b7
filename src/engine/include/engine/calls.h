// Operations with several arguments, called by name on a component, for
// calls between the game's subsystems where the caller must not depend on
// the callee's header (a mission announcing a notice on the pop-up queue).
// Scene buttons and scheduled calls keep using the one-argument operations
// of engine/reflect.h; these are for code.
//
//   // in windows_manager.cpp, beside the class's registration:
//   static const bool kCalls = eng::RegisterCall<WindowsManager>("AddWindow", &WindowsManager::QueueNotice);
//   // anywhere:
//   eng::CallByName(*component, "AddWindow", texture, 500.0f, 4.0f);
//
// A name may be registered several times with different argument lists; the
// first whose arguments match is called. Whole numbers and floats convert
// into each other for number arguments, nothing else converts.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/component.h"

namespace eng {

using CallArgs = std::vector<std::any>;

enum class CallResult {
  Called,
  NoSuchCall,      // the component's class registered nothing by that name
  WrongArguments,  // it did, but not for these arguments
};

namespace call_detail {

// Reads argument `i` as `A`; false when it is not one.
template <class A>
bool Read(const std::any& arg, std::decay_t<A>& out) {
  using D = std::decay_t<A>;
  if (const D* v = std::any_cast<D>(&arg)) {
    out = *v;
    return true;
  }
  if constexpr (std::is_arithmetic_v<D> && !std::is_same_v<D, bool>) {
    if (const int* v = std::any_cast<int>(&arg)) return out = static_cast<D>(*v), true;
    if (const float* v = std::any_cast<float>(&arg)) return out = static_cast<D>(*v), true;
    if (const double* v = std::any_cast<double>(&arg)) return out = static_cast<D>(*v), true;
  }
  return false;
}

template <class T, class... A, size_t... I>
bool Apply(T& self, void (T::*fn)(A...), const CallArgs& args, std::index_sequence<I...>) {
  std::tuple<std::decay_t<A>...> values;
  if (!(Read<A>(args[I], std::get<I>(values)) && ...)) return false;
  (self.*fn)(std::get<I>(values)...);
  return true;
}

// Adds one entry; `call` returns false when the arguments do not match.
void AddCall(std::type_index type, const std::string& name, size_t arity,
             std::function<bool(Component&, const CallArgs&)> call);

}  // namespace call_detail

// Registers `fn` under `name` for components of class T.
template <class T, class... A>
bool RegisterCall(const char* name, void (T::*fn)(A...)) {
  static_assert(std::is_base_of_v<Component, T>);
  call_detail::AddCall(typeid(T), name, sizeof...(A), [fn](Component& c, const CallArgs& args) {
    return call_detail::Apply(static_cast<T&>(c), fn, args, std::index_sequence_for<A...>{});
  });
  return true;
}

// Calls `name` on `target` with `args`.
[[nodiscard]] CallResult CallByNameWith(Component& target, const std::string& name, const CallArgs& args);

template <class... A>
[[nodiscard]] CallResult CallByName(Component& target, const std::string& name, A&&... args) {
  return CallByNameWith(target, name, CallArgs{std::any(std::decay_t<A>(std::forward<A>(args)))...});
}

// Calls `name` on the first component of `object` whose class registered it
// under that name for these arguments.
[[nodiscard]] CallResult CallOnObjectWith(SceneObject& object, const std::string& name, const CallArgs& args);

template <class... A>
[[nodiscard]] CallResult CallOnObject(SceneObject& object, const std::string& name, A&&... args) {
  return CallOnObjectWith(object, name, CallArgs{std::any(std::decay_t<A>(std::forward<A>(args)))...});
}

}  // namespace eng
