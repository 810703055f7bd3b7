// The log and the random source. The random source is PCG32 with our own
// mapping to ranges, so a seed gives the same sequence on every machine and
// standard library.
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "engine/message_text.h"
#include "engine/output_file.h"
#include "engine/world.h"

namespace eng {

void Log::Line(const std::string& raw) {
  // A line may echo text from outside (a content link, a name, an ad
  // network's message): a newline in it would forge a second line, an escape
  // byte would reach the terminal. Such a line is written with its control
  // bytes (and, so that it reads one way, its backslashes) escaped.
  const bool control =
      std::any_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  std::string escaped;
  if (control) escaped = EscapeForMessage(raw);
  const std::string& text = control ? escaped : raw;
  std::lock_guard lock(mutex_);
  if (to_stdout_) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }
  if (file_.is_open()) file_ << text << '\n';
  if (capture_) lines_.push_back(text);
}

bool Log::OpenFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Only a regular file (or a new one) is written: never through a link, never a device or a FIFO.
  if (!CheckOutputTarget(path).empty()) return false;
  file_.open(path, std::ios::out | std::ios::trunc);
  return file_.is_open();
}

bool Log::FlushFile() {
  std::lock_guard lock(mutex_);
  if (!file_.is_open()) return true;
  file_.flush();
  return !file_.fail();
}

size_t Log::Count(const std::string& text) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (auto& l : lines_)
    if (l == text) ++n;
  return n;
}

void Random::Seed(uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  NextU32();
}

uint32_t Random::NextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

int Random::Between(int a, int b) {
  if (b <= a) return a;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Rejection sampling keeps every value equally likely.
  uint64_t limit = (0x100000000ULL / span) * span;
  uint64_t r;
  do r = NextU32();
  while (r >= limit);
  return static_cast<int>(a + static_cast<int64_t>(r % span));
}

float Random::Between(float a, float b) {
  // 24 random bits over [0, 1] inclusive.
  float t = static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
  return a + (b - a) * t;
}

}  // namespace eng
