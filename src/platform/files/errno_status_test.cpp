/*
 * Runs one check over a table of errno values: each must give the expected kind and come back
 * unchanged from os_error(). The table includes 0, which must give ok, and two numbers that reach
 * the default branch, EIO and EMFILE.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include "platform/files/errno_status.h"
#include "testing/case_names.h"

namespace campofix::platform {
namespace {

struct ErrnoCase {
  int error_number;
  Errc expected;
};

class StatusFromErrnoTest : public testing::TestWithParam<ErrnoCase> {};

TEST_P(StatusFromErrnoTest, MapsToItsKindAndKeepsTheNumber) {
  Status status = status_from_errno(GetParam().error_number);
  EXPECT_EQ(status.code(), GetParam().expected);
  // Holds for 0 as well, so Status::ok() must report 0 as its system error.
  EXPECT_EQ(status.os_error(), GetParam().error_number);
}

// EWOULDBLOCK and EAGAIN are the same number on Linux, so the index goes into the naming call too:
// GoogleTest needs distinct case names.
INSTANTIATE_TEST_SUITE_P(
    Errnos, StatusFromErrnoTest,
    testing::Values(ErrnoCase{0, Errc::ok}, ErrnoCase{ENOENT, Errc::not_found},
                    ErrnoCase{EEXIST, Errc::exists}, ErrnoCase{EACCES, Errc::access},
                    ErrnoCase{EPERM, Errc::access}, ErrnoCase{EROFS, Errc::access},
                    ErrnoCase{EWOULDBLOCK, Errc::busy}, ErrnoCase{EAGAIN, Errc::busy},
                    ErrnoCase{EBUSY, Errc::busy}, ErrnoCase{ENOSPC, Errc::no_space},
                    ErrnoCase{EDQUOT, Errc::no_space}, ErrnoCase{EISDIR, Errc::is_directory},
                    ErrnoCase{ENOTDIR, Errc::not_directory}, ErrnoCase{EIO, Errc::io},
                    ErrnoCase{EMFILE, Errc::io}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.error_number); });

}  // namespace
}  // namespace campofix::platform
