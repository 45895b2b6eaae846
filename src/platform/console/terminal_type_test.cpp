/*
 * Runs the terminal type check once per table row, with TERM set to that row's value, and compares
 * both the verdict and the exact message. The results depend on the machine's terminal database,
 * which must know xterm, screen and dumb.
 */
#include "platform/console/terminal_type.h"
#include "testing/case_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace campofix::platform {
namespace {

struct TypeCase {
  const char* term;
  bool usable;
  std::string why;  // UTF-8, as stderr gets it
};

class TerminalTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TerminalTypeTest, IsUsableOnlyWhenItCanMoveTheCursor) {
  // The lookup needs an open descriptor but no real terminal, so /dev/null serves.
  std::FILE* null = std::fopen("/dev/null", "w");
  ASSERT_NE(null, nullptr);
  const char* before = std::getenv("TERM");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string saved = before ? before : "";
  setenv("TERM", GetParam().term, 1);
  std::string why;
  EXPECT_EQ(terminal_type_usable(fileno(null), why), GetParam().usable);
  EXPECT_EQ(why, GetParam().why);
  if (before) {
    setenv("TERM", saved.c_str(), 1);
  } else {
    // TERM was unset before, so it is removed again rather than left as an empty string.
    unsetenv("TERM");
  }
  std::fclose(null);
}

INSTANTIATE_TEST_SUITE_P(
    Types, TerminalTypeTest,
    ::testing::Values(TypeCase{"xterm", true, ""}, TypeCase{"screen", true, ""},
                      TypeCase{"dumb", false,
                               "campofix: o terminal \"dumb\" n\xC3\xA3o posiciona o cursor"},
                      TypeCase{"no-such-terminal", false,
                               "campofix: tipo de terminal desconhecido \"no-such-terminal\""}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.term); });

}  // namespace
}  // namespace campofix::platform
