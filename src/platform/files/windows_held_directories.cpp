/*
 * Keeps directories in place by holding open handles to them, and judges other paths by whether
 * they fall inside those directories. hold() first asks place_of() where the path lies, opens the
 * directory, checks what was opened, then lists it under a fresh id and hands the caller an object
 * that owns the handle. Destroying that object takes the entry off the list and closes the handle.
 * The list sits behind one mutex and is shared with the holds through a shared_ptr, so a hold may
 * outlive the WindowsHeldDirectories that made it.
 */
#include "platform/files/windows_held_directories.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/files/windows_error_status.h"

namespace campofix::platform {

struct WindowsHeldDirectories::Held {
  // Tells entries apart when the same directory is held twice: releasing one hold leaves the
  // other's entry listed.
  std::uint64_t id;
  std::wstring path;
};

struct WindowsHeldDirectories::Shared {
  std::mutex mutex;
  std::vector<Held> held;
  std::uint64_t last_id = 0;
};

namespace {

// Lengths are passed explicitly because a view need not end in a null character.
bool same_name(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// `path` is `directory` or lies below it; `rest` is what follows its "\".
bool lies_in(const std::wstring& path, const std::wstring& directory, std::wstring_view& rest) {
  if (path.size() < directory.size() ||
      !same_name(std::wstring_view(path).substr(0, directory.size()), directory)) {
    return false;
  }
  if (path.size() == directory.size()) {
    rest = {};
    return true;
  }
  // A shared prefix is not enough: "\\?\C:\dados2" begins with "\\?\C:\dados", but the next
  // character is "2", so it lies outside. A directory such as "\\?\C:\" already ends in its
  // separator, so nothing more is skipped.
  if (path[directory.size()] != L'\\' && directory.back() != L'\\') return false;
  rest = std::wstring_view(path).substr(directory.size() + (directory.back() == L'\\' ? 0 : 1));
  return true;
}

class HeldDirectory : public Hold {
 public:
  HeldDirectory(std::shared_ptr<WindowsHeldDirectories::Shared> shared, std::uint64_t id,
                HANDLE handle)
      : shared_(std::move(shared)), id_(id), handle_(handle) {}
  ~HeldDirectory() override {
    // The entry goes before the handle closes, both under the lock, so no path is listed as held
    // once its directory can be renamed.
    const std::lock_guard lock(shared_->mutex);
    std::erase_if(shared_->held,
                  [this](const WindowsHeldDirectories::Held& h) { return h.id == id_; });
    CloseHandle(handle_);
  }
  // A copy would close the same handle twice.
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

 private:
  std::shared_ptr<WindowsHeldDirectories::Shared> shared_;
  std::uint64_t id_;
  HANDLE handle_;
};

}  // namespace

WindowsHeldDirectories::WindowsHeldDirectories() : shared_(std::make_shared<Shared>()) {}

WindowsHeldDirectories::~WindowsHeldDirectories() = default;

Result<WindowsHeldDirectories::Place> WindowsHeldDirectories::place_of(
    const std::wstring& path) const {
  // It views the caller's string, not a list entry, so it stays valid after the lock is released.
  std::wstring_view rest;  // of `path`
  {
    const std::lock_guard lock(shared_->mutex);
    const Held* nearest = nullptr;
    for (const Held& held : shared_->held) {
      std::wstring_view below;
      // The longest held path wins, which leaves the fewest directories to examine below it.
      if (lies_in(path, held.path, below) &&
          (nearest == nullptr || held.path.size() > nearest->path.size())) {
        nearest = &held;
        rest = below;
      }
    }
    if (nearest == nullptr) return Place::outside;
  }
  if (rest.empty()) return Place::held;
  // Each directory on the way, the last name aside: a reparse point there would lead
  // elsewhere.
  for (std::size_t cut = rest.find(L'\\'); cut != std::wstring_view::npos;
       cut = rest.find(L'\\', cut + 1)) {
    // With "\\?\C:\dados" held and "\\?\C:\dados\firma1\T.DBF" asked, `rest` has 12 of 25
    // characters and `cut` is 6, so the first 19 are taken: "\\?\C:\dados\firma1".
    const std::wstring step = path.substr(0, path.size() - rest.size() + cut);
    const DWORD attributes = GetFileAttributesW(step.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) break;  // the call itself says what is missing
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return Status(Errc::not_directory, ERROR_DIRECTORY);
    }
  }
  return Place::below;
}

Result<std::unique_ptr<Hold>> WindowsHeldDirectories::hold(const std::wstring& path, bool follow) {
  auto place = place_of(path);
  if (!place) return place.status();
  if (place.value() == Place::below) follow = false;
  // FILE_LIST_DIRECTORY is an access the share modes weigh: without FILE_SHARE_DELETE no
  // one may open the directory to rename or remove it while this handle lives.
  HANDLE handle = CreateFileW(
      path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
      nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Read at once, since the attribute query below may overwrite it.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return Status(Errc::not_directory, ERROR_DIRECTORY);
    // A missing parent directory is reported the same way as a missing last name.
    return status_from_windows_error(error == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : error);
  }
  // Asked of the handle, so the answer concerns the object actually opened. Without following,
  // opening a link succeeds on the link itself, and only this check turns it away.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (!follow && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
    CloseHandle(handle);
    return Status(Errc::not_directory, ERROR_DIRECTORY);
  }
  const std::lock_guard lock(shared_->mutex);
  const std::uint64_t id = ++shared_->last_id;
  shared_->held.push_back({id, path});
  return std::unique_ptr<Hold>(std::make_unique<HeldDirectory>(shared_, id, handle));
}

std::optional<std::wstring> WindowsHeldDirectories::held_as(const std::wstring& path) const {
  const std::lock_guard lock(shared_->mutex);
  for (const Held& held : shared_->held) {
    // The first match gives its own spelling: "\\?\C:\DADOS" asked while "\\?\C:\Dados" is held
    // returns "Dados".
    if (held.path.size() == path.size() && same_name(held.path, path)) {
      return held.path.substr(held.path.find_last_of(L'\\') + 1);
    }
  }
  return std::nullopt;
}

}  // namespace campofix::platform
