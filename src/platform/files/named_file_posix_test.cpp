#include <gtest/gtest.h>

#include "platform/files/named_file.h"

namespace campofix::platform {
namespace {

// A "\" is a byte of a POSIX name, but the program's paths split at it: a table whose name
// holds one is refused, while a directory holding one is the operator's and kept.
TEST(PosixNamedFileTest, BackslashIsPartOfADirectoryButNoTableName) {
  auto file = named_file("di\\r/T.DBF");
  ASSERT_TRUE(file);
  EXPECT_EQ(file.value().directory, "di\\r");
  EXPECT_EQ(named_file("dir/a\\T.DBF").status().code(), Errc::invalid);
  EXPECT_EQ(named_file("C:\\dados\\T.DBF").status().code(), Errc::invalid);
  auto colon = named_file("C:T.DBF");
  ASSERT_TRUE(colon);
  EXPECT_EQ(colon.value().directory, ".");
  EXPECT_EQ(colon.value().name, "C:T.DBF");
}

// A POSIX path is shown as it is: its "\\" may be a byte of a name.
TEST(PosixNamedFileTest, ShowsAPathAsItIs) {
  EXPECT_EQ(shown_path("/srv/da\\dos/ok\\T.DBF"), "/srv/da\\dos/ok\\T.DBF");
}

}  // namespace
}  // namespace campofix::platform
