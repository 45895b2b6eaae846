/*
 * Checks that the handler answers Default even when Retry is allowed, and that take() hands the
 * texts over once, in order. One error has a system code and one has 0, which covers both forms of
 * the text.
 */
#include "platform/errors/noting_error_handler.h"

#include <gtest/gtest.h>

namespace campofix::platform {
namespace {

TEST(NotingErrorHandlerTest, KeepsTheAlertTextAndGivesUpWithoutWaiting) {
  NotingErrorHandler handler;
  EXPECT_EQ(handler.handle({"DBF", kOpenError, "Open error", ".\\firma1\\X.DBF", 13, true, true}),
            Choice::use_default);
  EXPECT_EQ(handler.handle({"DBF", kCorruption, "Corruption detected", "Y.dbf", 0, false, true}),
            Choice::use_default);
  EXPECT_EQ(handler.take(),
            (std::vector<std::string>{"Error DBF/1001  Open error: .\\firma1\\X.DBF (DOS Error 13)",
                                      "Error DBF/1012  Corruption detected: Y.dbf"}));
  // The first take() emptied the list.
  EXPECT_TRUE(handler.take().empty());
}

}  // namespace
}  // namespace campofix::platform
