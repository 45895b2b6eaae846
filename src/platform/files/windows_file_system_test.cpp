// What only the Windows disk has: its error codes, share modes and byte-range locks held
// by another program (here a handle opened as that program would), drive-letter and long
// paths, and names that are not ASCII.
#include "platform/files/windows_file_system.h"

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/files/file_tools.h"

namespace campofix::platform {
namespace {

class WindowsFileSystemTest : public testing::Test {
 protected:
  WindowsFileSystemTest() {
    root_ = (std::filesystem::temp_directory_path() /
             ("campofix-windows-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount64())))
                .generic_string();
    std::filesystem::create_directories(root_);
  }
  ~WindowsFileSystemTest() override {
    remove_tree(L"\\\\?\\" + std::filesystem::absolute(root_).make_preferred().wstring());
  }
  // Through the long-path prefix, which the C++ library's own removal does not take.
  static void remove_tree(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring inner = path + L"\\" + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          remove_tree(inner);
        } else {
          SetFileAttributesW(inner.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(inner.c_str());
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
  }
  std::string at(const std::string& name) const { return root_ + "/" + name; }
  std::wstring wide(const std::string& name) const {
    return std::filesystem::path(at(name)).make_preferred().wstring();
  }
  // A file's access control list, in the security descriptor language.
  std::wstring access_of(const std::string& name) {
    std::wstring path = wide(name);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
      return L"";
    LPWSTR text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
    std::wstring shown = text != nullptr ? text : L"";
    LocalFree(text);
    LocalFree(descriptor);
    return shown;
  }
  // Another program's open of the file, with the access and share mode it chooses.
  HANDLE held_elsewhere(const std::string& name, DWORD share,
                        DWORD access = GENERIC_READ | GENERIC_WRITE) {
    return CreateFileW(wide(name).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  }

  WindowsFileSystem fs_;
  std::string root_;
};

TEST_F(WindowsFileSystemTest, FailuresCarryTheWindowsErrorCode) {
  auto missing = fs_.open(at("none.dbf"), OpenMode::read_write_locked);
  EXPECT_EQ(missing.status().code(), Errc::not_found);
  EXPECT_EQ(missing.status().os_error(), ERROR_FILE_NOT_FOUND);
  auto no_directory = fs_.open(at("none/t.dbf"), OpenMode::read_shared);
  EXPECT_EQ(no_directory.status().code(), Errc::not_found);
  EXPECT_EQ(no_directory.status().os_error(), ERROR_PATH_NOT_FOUND);
  ASSERT_TRUE(write_whole(fs_, at("t.dbf"), "x"));
  auto taken = fs_.open(at("t.dbf"), OpenMode::create_new);
  EXPECT_EQ(taken.status().code(), Errc::exists);
}

// The application's opens: one denying writes to others, one writing (which our open,
// denying writes, cannot share), one locking a record's bytes. Each keeps the table from
// being converted; a shared reader does not.
TEST_F(WindowsFileSystemTest, ATableInUseElsewhereIsBusyWithTheSharingOrLockViolation) {
  ASSERT_TRUE(write_whole(fs_, at("t.dbf"), std::string(1000, 'r')));
  {
    HANDLE app = held_elsewhere("t.dbf", FILE_SHARE_READ);
    ASSERT_NE(app, INVALID_HANDLE_VALUE);
    auto locked = fs_.open(at("t.dbf"), OpenMode::read_write_locked);
    EXPECT_EQ(locked.status().code(), Errc::busy);
    EXPECT_EQ(locked.status().os_error(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(fs_.open(at("t.dbf"), OpenMode::read_shared));
    CloseHandle(app);
  }
  {
    HANDLE app = held_elsewhere("t.dbf", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_NE(app, INVALID_HANDLE_VALUE);
    auto locked = fs_.open(at("t.dbf"), OpenMode::read_write_locked);
    EXPECT_EQ(locked.status().os_error(), ERROR_SHARING_VIOLATION);
    CloseHandle(app);
  }
  {
    HANDLE app = held_elsewhere("t.dbf", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                GENERIC_READ);
    ASSERT_NE(app, INVALID_HANDLE_VALUE);
    OVERLAPPED record{};
    record.Offset = 500;
    ASSERT_TRUE(
        LockFileEx(app, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 10, 0, &record));
    for (OpenMode mode : {OpenMode::read_write_locked, OpenMode::read_locked}) {
      auto locked = fs_.open(at("t.dbf"), mode);
      EXPECT_EQ(locked.status().code(), Errc::busy);
      EXPECT_EQ(locked.status().os_error(), ERROR_LOCK_VIOLATION);
    }
    CloseHandle(app);
  }
  auto free = fs_.open(at("t.dbf"), OpenMode::read_write_locked);
  ASSERT_TRUE(free);
  // Our lock leaves the data readable through another open of ours (the backup's copy).
  EXPECT_EQ(read_whole(fs_, at("t.dbf")).value(), std::string(1000, 'r'));
  // And the application cannot open it for writing while we hold it.
  HANDLE app = held_elsewhere("t.dbf", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  EXPECT_EQ(app, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST_F(WindowsFileSystemTest, OpenElsewhereSeesAnOpenThatDoesNotShareDeletion) {
  ASSERT_TRUE(write_whole(fs_, at("t.dbf"), "x"));
  auto ours = fs_.open(at("t.dbf"), OpenMode::read_write_locked);
  ASSERT_TRUE(ours);
  EXPECT_EQ(fs_.open_elsewhere(at("t.dbf")), Holders::none);
  HANDLE app = CreateFileW(wide("t.dbf").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(app, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fs_.open_elsewhere(at("t.dbf")), Holders::some);
  CloseHandle(app);
  EXPECT_EQ(fs_.open_elsewhere(at("t.dbf")), Holders::none);
}

TEST_F(WindowsFileSystemTest, LongPathsAndNamesBeyondAsciiWork) {
  std::string deep = root_;
  for (int i = 0; i < 12; ++i) {
    deep += "/" + std::string(30, static_cast<char>('a' + i));
    ASSERT_TRUE(fs_.make_directory(deep, 0777));
  }
  ASSERT_GT(deep.size(), 300u);
  const std::string name = "A\xC3\xA7\xC3\xA3o.dbf";  // "Ação.dbf" in UTF-8
  ASSERT_TRUE(write_whole(fs_, deep + "/" + name, "deep"));
  EXPECT_EQ(read_whole(fs_, deep + "/" + name).value(), "deep");
  auto entries = fs_.list(deep);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries.value().size(), 1u);
  EXPECT_EQ(entries.value()[0].name, name);
  EXPECT_EQ(entries.value()[0].kind, FileKind::file);
  ASSERT_TRUE(fs_.rename(deep + "/" + name, deep + "/b.dbf"));
  EXPECT_TRUE(fs_.remove(deep + "/b.dbf"));
  // The same directory by a drive-letter path and by backslashes.
  std::string backslashed = deep;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  EXPECT_EQ(fs_.kind(backslashed), FileKind::directory);
}

// The rebuilt table put in the original's place takes the original's own access control list.
TEST_F(WindowsFileSystemTest, AReplacementKeepsTheReplacedFilesAccessControlList) {
  ASSERT_TRUE(write_whole(fs_, at("t.dbf"), "original"));
  ASSERT_TRUE(write_whole(fs_, at("rebuilt"), "rebuilt"));
  // Everyone may read, nothing inherited: a list no new file of this directory would get.
  PSECURITY_DESCRIPTOR wanted = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;;FR;;;WD)(A;;FA;;;SY)", SDDL_REVISION_1, &wanted, nullptr));
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL acl = nullptr;
  GetSecurityDescriptorDacl(wanted, &present, &acl, &defaulted);
  std::wstring original = wide("t.dbf");
  const bool set =
      SetNamedSecurityInfoW(original.data(), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
  LocalFree(wanted);
  const std::wstring before = access_of("t.dbf");
  // Wine keeps no list of its own: it shows one made from the file's POSIX mode.
  if (!set || access_of("rebuilt") == before)
    GTEST_SKIP() << "access control lists cannot be set here";
  ASSERT_TRUE(fs_.rename(at("rebuilt"), at("t.dbf")));
  EXPECT_EQ(read_whole(fs_, at("t.dbf")).value(), "rebuilt");
  EXPECT_EQ(access_of("t.dbf"), before);
}

// A backup copy keeps the original's hidden, system and archive attributes with its time.
TEST_F(WindowsFileSystemTest, KeptAttributesAreTheHiddenSystemAndArchiveOnes) {
  ASSERT_TRUE(write_whole(fs_, at("t.dbf"), "original"));
  ASSERT_TRUE(write_whole(fs_, at("copy"), "original"));
  constexpr DWORD kSet = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesW(wide("t.dbf").c_str(), kSet));
  ASSERT_TRUE(SetFileAttributesW(wide("copy").c_str(), FILE_ATTRIBUTE_NORMAL));
  const FileInfo original = fs_.info(at("t.dbf"), Links::not_followed).value();
  if (original.attributes != kSet) GTEST_SKIP() << "the attributes are not kept here";
  EXPECT_NE(fs_.info(at("copy"), Links::not_followed).value().attributes, kSet);
  EXPECT_TRUE(keep_attributes(fs_, original, at("copy"), true));
  const FileInfo copy = fs_.info(at("copy"), Links::not_followed).value();
  EXPECT_EQ(copy.attributes, kSet);
  EXPECT_EQ(copy.modified_ns, original.modified_ns);
  EXPECT_EQ(fs_.set_attributes(at("copy"), FILE_ATTRIBUTE_DIRECTORY).code(), Errc::invalid);
}

TEST_F(WindowsFileSystemTest, ADirectoryLockHoldsAgainstAnotherFileSystemOfThisMachine) {
  WindowsFileSystem other;
  auto first = fs_.lock_directory(root_);
  ASSERT_TRUE(first);
  EXPECT_EQ(other.lock_directory(root_).status().code(), Errc::busy);
  first.value().reset();
  EXPECT_TRUE(other.lock_directory(root_));
}

}  // namespace
}  // namespace campofix::platform
