// Links between things that can die. A Ref<T> resolves to null once its
// target is destroyed, so a dog's target or a scheduled call's owner never
// dangles.
#pragma once

#include <memory>

namespace eng {

// Owned by every scene object and component; refs watch it.
struct LifeToken {};
// A new token, from the engine's block pool (beside the objects it watches).
std::shared_ptr<LifeToken> MakeLifeToken();

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Any T that exposes Life() (SceneObject, Component).
  Ref(T* p) : ptr_(p) {
    if (p) token_ = p->Life();
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : ptr_(other.Get()) {
    if (ptr_) token_ = ptr_->Life();
  }

  T* Get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() {
    ptr_ = nullptr;
    token_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> token_;
};

}  // namespace eng
