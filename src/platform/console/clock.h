// Time, kept apart so that tests run on a virtual clock where a wait costs nothing.
#pragma once

#include <cstdint>

namespace campofix::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now_ms() = 0;  // monotonic
};

class RealClock final : public Clock {
 public:
  std::int64_t now_ms() override;
};

class VirtualClock final : public Clock {
 public:
  std::int64_t now_ms() override { return now_; }
  void advance_ms(std::int64_t ms) { now_ += ms; }

 private:
  std::int64_t now_ = 0;
};

}  // namespace campofix::platform
