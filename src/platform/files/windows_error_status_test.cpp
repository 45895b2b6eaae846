/*
 * Checks the error mapping as a table of number and expected kind, one test instance per row. Each
 * number goes through both the Windows function and the os_status.h one, so the two cannot drift
 * apart unnoticed. A row passes only if the kind matches and the original number survives.
 */
#include "platform/files/windows_error_status.h"

#include <gtest/gtest.h>

#include "platform/files/os_status.h"

namespace campofix::platform {
namespace {

struct WindowsErrorCase {
  std::uint32_t error;
  Errc expected;
};

class StatusFromWindowsErrorTest : public testing::TestWithParam<WindowsErrorCase> {};

// The codes "(DOS Error n)" shows on Windows, and what the program makes of each.
TEST_P(StatusFromWindowsErrorTest, MapsToItsKindAndKeepsTheNumber) {
  for (const Status status : {status_from_windows_error(GetParam().error),
                              status_from_os_code(static_cast<int>(GetParam().error))}) {
    EXPECT_EQ(status.code(), GetParam().expected);
    EXPECT_EQ(status.os_error(), static_cast<int>(GetParam().error));
  }
}

// The codes are plain numbers, so this test needs no windows.h and a case in the switch under the
// wrong constant would show. The last two, 1117 and 4, have no case of their own and pin the
// fallback to io; 0 pins success.
INSTANTIATE_TEST_SUITE_P(
    WindowsErrors, StatusFromWindowsErrorTest,
    testing::Values(WindowsErrorCase{0, Errc::ok}, WindowsErrorCase{2, Errc::not_found},
                    WindowsErrorCase{3, Errc::not_found}, WindowsErrorCase{53, Errc::not_found},
                    WindowsErrorCase{67, Errc::not_found}, WindowsErrorCase{80, Errc::exists},
                    WindowsErrorCase{183, Errc::exists}, WindowsErrorCase{5, Errc::access},
                    WindowsErrorCase{19, Errc::access}, WindowsErrorCase{32, Errc::busy},
                    WindowsErrorCase{33, Errc::busy}, WindowsErrorCase{112, Errc::no_space},
                    WindowsErrorCase{39, Errc::no_space}, WindowsErrorCase{1295, Errc::no_space},
                    WindowsErrorCase{267, Errc::not_directory},
                    WindowsErrorCase{123, Errc::invalid}, WindowsErrorCase{206, Errc::invalid},
                    WindowsErrorCase{1117, Errc::io}, WindowsErrorCase{4, Errc::io}));

}  // namespace
}  // namespace campofix::platform
