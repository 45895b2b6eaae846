#include <gtest/gtest.h>

#include "platform/files/named_file.h"

namespace campofix::platform {
namespace {

struct Case {
  const char* argument;
  const char* directory;  // nullptr: refused
  const char* name;
};

// Drives, servers and both separators; and the names the host would take for a device or
// rewrite into another file's.
TEST(WindowsNamedFileTest, ReadsDrivesServersAndBothSeparators) {
  const Case cases[] = {
      {"C:\\dados\\firma7\\T.DBF", "C:/dados/firma7", "T.DBF"},
      {"C:\\T.DBF", "C:/", "T.DBF"},
      {"C:/T.DBF", "C:/", "T.DBF"},
      {"C:T.DBF", "C:.", "T.DBF"},
      {"C:dados\\T.DBF", "C:dados", "T.DBF"},
      {"..\\outros\\T.DBF", "../outros", "T.DBF"},
      {"\\T.DBF", "/", "T.DBF"},
      {"\\\\servidor\\dados\\T.DBF", "//servidor/dados", "T.DBF"},
      {"dados\\..\\T.DBF", "dados/..", "T.DBF"},
      {"C:", nullptr, nullptr},
      {"C:\\", nullptr, nullptr},
      {"dados\\", nullptr, nullptr},
      {"T.DBF:fluxo", nullptr, nullptr},
      {"T.DBF.", nullptr, nullptr},
      {"T.DBF ", nullptr, nullptr},
      {"T*.DBF", nullptr, nullptr},
      {"NUL.DBF", nullptr, nullptr},
      {"dados\\com1.dbf", nullptr, nullptr},
      {"Console.DBF", ".", "Console.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    auto file = named_file(c.argument);
    if (c.directory == nullptr) {
      EXPECT_EQ(file.status().code(), Errc::invalid);
      continue;
    }
    ASSERT_TRUE(file);
    EXPECT_EQ(file.value().directory, c.directory);
    EXPECT_EQ(file.value().name, c.name);
  }
}

}  // namespace
}  // namespace campofix::platform
