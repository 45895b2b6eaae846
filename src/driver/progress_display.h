// What a run shows of how far the work on a table has come, on one status line: the table
// (after its company, where no screen shows that already) and each step under way with how
// far it has come, "firma1/CLIENTES.DBF: cópia 45%, reconstrução 12%". It is drawn only by
// the thread that made it, at most a few times a second, and only once a table has been
// worked on for the pace's delay: the form's run waits about a second, so that the screens
// of the tables that take less stay exactly as they were. A step on another thread (the
// backup copies beside the rebuild) only sets its figures, under a lock, and they show when
// the owning thread draws next: at its own steps' reports, or while it waits for the other's.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/status_line.h"
#include "platform/context.h"
#include "platform/progress.h"
#include "platform/time/clock.h"

namespace campofix::driver {

struct ProgressPace {
  std::int64_t delay_ms = 0;       // a table shows once worked on for this long
  std::int64_t interval_ms = 250;  // between two drawings, at least
};

class ProgressDisplay final : public platform::Progress {
 public:
  ProgressDisplay(platform::Clock& clock, platform::StatusLine& line, ProgressPace pace);
  ~ProgressDisplay() override;  // the line taken away
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // The company whose tables come next, as the reports show it: shown at once, and before
  // each table's name. The owning thread only.
  void company(std::string shown);
  // The line taken away, so that other lines can be written where it shows; it comes back
  // at the next change. The owning thread only.
  void hide();

  void begin_table(std::string_view name) override;
  void end_table() override;
  int begin_step(platform::Step step) override;
  void advance(int step, std::uint64_t done, std::uint64_t total) override;
  void end_step(int step) override;
  void waiting() override;

 private:
  struct Active {
    int id = 0;
    platform::Step step = platform::Step::examination;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
  };
  // Under the lock: the line drawn again when this is the owning thread, the table has been
  // worked on long enough and the last drawing is old enough (or `now`).
  void draw(bool now);
  void take_away();
  std::string text() const;

  platform::Clock& clock_;
  platform::StatusLine& line_;
  const ProgressPace pace_;
  const std::thread::id owner_;
  std::mutex mutex_;
  std::string company_;
  std::string table_;
  std::int64_t table_since_ = 0;
  std::vector<Active> steps_;
  int next_id_ = 0;
  bool shown_ = false;
  std::string drawn_;  // what the line shows
  std::int64_t drawn_at_ = 0;
};

// While it lives, `context` and its table engine tell `progress` how far their work has
// come; afterwards no one, as before.
class Watched {
 public:
  Watched(platform::Context& context, platform::Progress* progress) : context_(context) {
    context_.progress = progress;
    context_.tables.set_progress(progress);
  }
  ~Watched() {
    context_.progress = nullptr;
    context_.tables.set_progress(nullptr);
  }
  Watched(const Watched&) = delete;
  Watched& operator=(const Watched&) = delete;

 private:
  platform::Context& context_;
};

}  // namespace campofix::driver
