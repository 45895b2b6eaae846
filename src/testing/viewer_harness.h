// For the viewer's tests: the console on a scripted terminal, with a terminal in between
// that keeps the screen each time the viewer waits for a key and can press a key during a
// paint (on the n-th look for a key without waiting). Files are counted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/call_chain.h"
#include "platform/console/console.h"
#include "platform/time/clock.h"
#include "testing/counting_file.h"
#include "testing/memory_file.h"
#include "testing/scripted_terminal.h"
#include "viewer/viewer.h"

namespace campofix::viewer::test_support {

// A screen as rows of bytes then rows of colours, to compare two screens whole.
inline std::vector<std::string> cells(const platform::Screen& screen) {
  std::vector<std::string> rows;
  for (int r = 0; r < screen.rows(); ++r) rows.push_back(screen.text_row(r));
  for (int r = 0; r < screen.rows(); ++r) {
    const std::vector<std::uint8_t> colours = screen.colour_row(r);
    rows.emplace_back(colours.begin(), colours.end());
  }
  return rows;
}

// What a person sees while the viewer waits, and what it had read by then.
struct Wait {
  platform::Screen screen;
  platform::CursorState cursor;
  ReadCounts counts;
  int polls = 0;  // looks for a key without waiting, from the start
};

class RecordingTerminal final : public platform::Terminal {
 public:
  RecordingTerminal(platform::Terminal& inner, const ReadCounts& counts)
      : inner_(inner), counts_(counts) {}
  int rows() const override { return inner_.rows(); }
  int columns() const override { return inner_.columns(); }
  void present(const platform::Screen& screen, const platform::CursorState& cursor) override {
    inner_.present(screen, cursor);
    shown_ = screen;
    cursor_ = cursor;
  }
  int read_key(int timeout_ms) override {
    if (timeout_ms < 0 && shown_) waits.push_back(Wait{*shown_, cursor_, counts_, polls_});
    if (timeout_ms == 0 && ++polls_ == press_at_poll_) return press_key_;
    return inner_.read_key(timeout_ms);
  }
  void clear_typeahead() override { inner_.clear_typeahead(); }

  // The key arrives at the n-th look without waiting from now (1 = the next one).
  void press_during_paint(int nth_poll, int key) {
    press_at_poll_ = polls_ + nth_poll;
    press_key_ = key;
  }

  std::vector<Wait> waits;

 private:
  platform::Terminal& inner_;
  const ReadCounts& counts_;
  std::optional<platform::Screen> shown_;
  platform::CursorState cursor_;
  int polls_ = 0;
  int press_at_poll_ = -1;
  int press_key_ = 0;
};

// The screen before the viewer starts holds '.' in colour 0x07 everywhere, and the colour
// setting is "b/w", as the driver leaves it.
struct ViewerHarness {
  explicit ViewerHarness(int rows = 25, int columns = 80)
      : scripted(rows, columns, clock), terminal(scripted, counts), console(terminal, chain) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) console.screen().put(r, c, platform::Cell{'.', 0x07});
    console.set_colour("b/w");
  }

  // Keys pressed while the viewer waits (a small delay keeps them out of the type-ahead
  // that each paint discards).
  void press(std::initializer_list<int> keys) {
    for (int key : keys) scripted.type(key, 1);
  }
  void press(int key, int times) {
    for (int i = 0; i < times; ++i) scripted.type(key, 1);
  }

  void run(std::string bytes, const ViewWindow& window = {}) {
    run_file([bytes] { return std::make_unique<MemoryFile>(bytes); }, window);
  }
  void run_file(const std::function<std::unique_ptr<SeekableFile>()>& make,
                const ViewWindow& window = {}) {
    const FileOpener open =
        [&](const std::string& path) -> platform::Result<std::unique_ptr<SeekableFile>> {
      opened_path = path;
      return std::unique_ptr<SeekableFile>(std::make_unique<CountingFile>(make(), counts));
    };
    READTEXT(console, open, "converte.txt", window);
  }

  platform::VirtualClock clock;
  ReadCounts counts;
  platform::ScriptedTerminal scripted;
  RecordingTerminal terminal;
  platform::CallChain chain;
  platform::Console console;
  std::string opened_path;
};

}  // namespace campofix::viewer::test_support
