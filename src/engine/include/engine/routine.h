// Timed sequences: a component's operation written as a C++20 coroutine that
// the frame loop resumes after a wait.
//
//   eng::Routine Blink() {
//     while (true) { light->enabled = !light->enabled; co_await eng::WaitSeconds(0.5f); }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait. It belongs to the component
// that started it and ends with it: when the component is destroyed or its
// object is deactivated, the routine is dropped at its current wait.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

enum class WaitKind { None, Seconds, RealSeconds, Frames, Until };

struct WaitRequest {
  WaitKind kind = WaitKind::None;
  float amount = 0;
  std::function<bool()> until;
};

// Waits `seconds` of scaled time (a time scale of 0 holds the routine).
struct WaitSeconds {
  float seconds;
};
// Waits `seconds` of real time, whatever the time scale.
struct WaitRealSeconds {
  float seconds;
};
// Waits until the next frame (`frames` frames).
struct NextFrame {
  int frames = 1;
};
// Waits until the predicate holds, checked once per frame.
struct WaitFor {
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type {
    WaitRequest wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    struct Awaiter {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(WaitSeconds w) {
      wait = {WaitKind::Seconds, w.seconds, {}};
      return {};
    }
    Awaiter await_transform(WaitRealSeconds w) {
      wait = {WaitKind::RealSeconds, w.seconds, {}};
      return {};
    }
    Awaiter await_transform(NextFrame w) {
      wait = {WaitKind::Frames, static_cast<float>(w.frames), {}};
      return {};
    }
    Awaiter await_transform(WaitFor w) {
      wait = {WaitKind::Until, 0, std::move(w.predicate)};
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

}  // namespace eng
