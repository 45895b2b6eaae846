// The other program of the Windows tests: it holds a file as the business application
// does, until it is killed, and says "held" on stdout once it does.
//   holder share PATH          open for reading and writing, others may only read
//   holder lock PATH FROM LEN  open shared, and lock LEN bytes from FROM (LockFileEx)
//   holder idle                hold nothing (keeps wine's services up for a test run)
//   holder move DIR SIGN       wait (at most 60 s) for SIGN to appear, then try to move the
//                              directory DIR to DIR.moved, as another user would move a
//                              company directory away mid-run; says "moved" or "refused"
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring wide(const char* text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
  out.resize(static_cast<std::size_t>(size > 0 ? size - 1 : 0));
  return out;
}

int fail(const char* what) {
  std::fprintf(stderr, "holder: %s failed (error %lu)\n", what, GetLastError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string how = argc > 1 ? argv[1] : "";
  if (how == "share" && argc == 3) {
    HANDLE file = CreateFileW(wide(argv[2]).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail("open");
  } else if (how == "lock" && argc == 5) {
    HANDLE file = CreateFileW(wide(argv[2]).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail("open");
    OVERLAPPED from{};
    from.Offset = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10));
    const DWORD length = static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10));
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, length, 0, &from))
      return fail("lock");
  } else if (how == "move" && argc == 4) {
    const std::wstring sign = wide(argv[3]);
    for (int waited = 0; GetFileAttributesW(sign.c_str()) == INVALID_FILE_ATTRIBUTES; ++waited) {
      if (waited > 60000) return fail("waiting for the sign");
      Sleep(1);
    }
    const std::wstring from = wide(argv[2]);
    const bool moved = MoveFileExW(from.c_str(), (from + L".moved").c_str(), 0) != 0;
    std::printf(moved ? "moved\n" : "refused (error %lu)\n", GetLastError());
    return 0;
  } else if (how != "idle") {
    std::fprintf(stderr, "usage: holder share PATH | lock PATH FROM LEN | idle | move DIR SIGN\n");
    return 2;
  }
  std::printf("held\n");
  std::fflush(stdout);
  Sleep(INFINITE);
}
