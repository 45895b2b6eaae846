/*
 * Checks the undo list against real descriptors and signals: undo bytes go into a pipe whose read
 * end shows their order, and the signal action is queried from the system before, during and
 * after.
 */
#include "platform/console/mode_undo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace campofix::platform {
namespace {

void ignore_signal(int) {}

class ModeUndoTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(pipe_), 0); }
  void TearDown() override {
    close(pipe_[0]);
    close(pipe_[1]);
  }
  std::string written() {
    char buffer[64];
    // With the write end open, read blocks on an empty pipe, so call this only after something was
    // written.
    const ssize_t n = read(pipe_[0], buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }
  int pipe_[2] = {-1, -1};
};

TEST_F(ModeUndoTest, UndoesInReverseOrderOnce) {
  ModeUndo undo;
  undo.write_on_undo(pipe_[1], "first");
  undo.write_on_undo(pipe_[1], "second,");
  undo.run();
  // The second run must write nothing, or the pair would be read back twice.
  undo.run();
  EXPECT_EQ(written(), "second,first");
}

TEST_F(ModeUndoTest, PutsTheOldSignalActionBack) {
  struct sigaction before {};
  sigaction(SIGUSR2, nullptr, &before);
  ModeUndo undo;
  undo.install_signal(SIGUSR2, ignore_signal);
  struct sigaction during {};
  sigaction(SIGUSR2, nullptr, &during);
  EXPECT_EQ(during.sa_handler, ignore_signal);
  undo.run();
  struct sigaction after {};
  sigaction(SIGUSR2, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(ModeUndoTest, APipeHasNoTerminalModeToSave) {
  ModeUndo undo;
  struct termios saved {};
  // tcgetattr fails on a pipe before an entry is made, so the list stays empty.
  EXPECT_FALSE(undo.save_terminal_mode(pipe_[0], saved));
  EXPECT_TRUE(undo.empty());
}

}  // namespace
}  // namespace campofix::platform
