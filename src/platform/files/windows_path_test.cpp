#include "platform/files/windows_path.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace campofix::platform {
namespace {

std::wstring working_directory() {
  wchar_t here[MAX_PATH];
  const DWORD size = GetCurrentDirectoryW(MAX_PATH, here);
  std::wstring path(here, size);
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// Every path reaches the wide calls absolute, with the prefix that lifts MAX_PATH; a UNC
// path, where company directories on a file server live, takes the UNC form of it.
TEST(Win32PathTest, GivesTheLongPathFormOfEveryKindOfPath) {
  struct Case {
    const char* host_path;
    std::wstring expected;
  };
  const Case cases[] = {
      {"C:/dados/firma1/CLIENTES.DBF", L"\\\\?\\C:\\dados\\firma1\\CLIENTES.DBF"},
      {"C:\\dados\\firma1", L"\\\\?\\C:\\dados\\firma1"},
      {"//servidor/dados/firma1/T.DBF", L"\\\\?\\UNC\\servidor\\dados\\firma1\\T.DBF"},
      {"\\\\servidor\\dados\\firma1", L"\\\\?\\UNC\\servidor\\dados\\firma1"},
      {"C:/dados/./firma1/../firma2", L"\\\\?\\C:\\dados\\firma2"},
      {"\\\\?\\C:\\already", L"\\\\?\\C:\\already"},
      {"firma1/ok", L"\\\\?\\" + working_directory() + L"\\firma1\\ok"},
      {".", L"\\\\?\\" + working_directory()},
      {"C:/dados/A\xC3\xA7\xC3\xA3o.DBF", L"\\\\?\\C:\\dados\\A\u00E7\u00E3o.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host_path);
    auto path = win32_path(c.host_path);
    ASSERT_TRUE(path);
    EXPECT_EQ(path.value(), c.expected);
  }
}

TEST(Win32PathTest, RefusesWhatIsNoUtf8AndTheEmptyPath) {
  EXPECT_EQ(win32_path("C:/dados/A\x87\xC6o.DBF").status().code(), Errc::invalid);
  EXPECT_EQ(win32_path("").status().code(), Errc::invalid);
}

}  // namespace
}  // namespace campofix::platform
