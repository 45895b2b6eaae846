// Time, kept apart so that tests run on a virtual clock where a wait costs nothing and
// the calendar date is one the test chose. Only main.cpp names the real clock. Both may be
// read from several threads; the virtual one may be moved on from any of them too.
#pragma once

#include <atomic>
#include <cstdint>

namespace campofix::platform {

struct CalendarDate {
  int year = 1900;
  int month = 1;
  int day = 1;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now_ms() = 0;  // monotonic
  virtual CalendarDate today() = 0;   // local time
};

class RealClock final : public Clock {
 public:
  std::int64_t now_ms() override;
  CalendarDate today() override;
};

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(CalendarDate today = {2000, 1, 1}) : today_(today) {}
  std::int64_t now_ms() override { return now_.load(); }
  CalendarDate today() override { return today_; }
  void advance_ms(std::int64_t ms) { now_ += ms; }
  void set_today(CalendarDate date) { today_ = date; }

 private:
  std::atomic<std::int64_t> now_ = 0;
  CalendarDate today_;
};

}  // namespace campofix::platform
