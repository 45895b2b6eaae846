/*
 * Passes two errors to one handler, the first with an operating-system code and the second
 * without, and checks that take() gives both in order and then nothing.
 */
#include "platform/errors/noting_error_handler.h"

#include <gtest/gtest.h>

namespace campofix::platform {
namespace {

TEST(NotingErrorHandlerTest, KeepsTheAlertWithItsSubsystemAndCodeAndGivesUpWithoutWaiting) {
  NotingErrorHandler handler;
  EXPECT_EQ(handler.handle({"DBF", kOpenError, "Open error", ".\\firma1\\X.DBF", 13, true, true}),
            Choice::use_default);
  EXPECT_EQ(handler.handle({"FILE", kCreateError, "Create error", "converte.txt", 0, true, true}),
            Choice::use_default);
  // Code 13 appends its bracketed line after a blank; code 0 gives an empty os_line(), so the
  // second text ends without one.
  EXPECT_EQ(handler.take(),
            (std::vector<NotedAlert>{
                {"Error DBF/1001  Open error: .\\firma1\\X.DBF (DOS Error 13)", "DBF", 1001},
                {"Error FILE/1004  Create error: converte.txt", "FILE", 1004}}));
  EXPECT_TRUE(handler.take().empty());
}

}  // namespace
}  // namespace campofix::platform
