// Positioned reads and writes go through OVERLAPPED offsets on a synchronous handle, so
// there is no shared cursor. Failures become Status through status_from_windows_error
// alone; where Windows gives one code for two cases the contract tells apart (a directory
// opened as a file, a file used as a directory), a look at the entry decides first.
#include "platform/files/windows_file_system.h"

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/files/program_path.h"
#include "platform/files/windows_error_status.h"
#include "platform/files/windows_path.h"
#include "platform/windows_wide.h"

namespace campofix::platform {

namespace {

Status last_error() { return status_from_windows_error(GetLastError()); }

// The byte our own locked opens hold, far beyond any table, so that locking it never
// stands in the way of reading or writing the data.
constexpr DWORD kOwnLockHigh = 0xFFFFFFFF;
constexpr DWORD kOwnLockLow = 0xFFFFFFFE;

// FileDispositionInfoEx, which the headers give only to a target version they cannot name.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  void reset() {
    if (valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

// Which file a handle is open on, whatever name reached it.
struct FileId {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  bool operator==(const FileId&) const = default;
};

bool identify(HANDLE handle, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

class WindowsFile;

}  // namespace

// The files this file system has open, so that a rename over one of them can let go of
// our own handles first, where Windows will not replace a file that is open. Files are
// opened and closed on more than one thread (a backup copied beside a rebuild): under a lock.
struct WindowsFileSystem::OpenFiles {
  std::mutex lock;
  std::vector<WindowsFile*> files;
};

// A host path as the calls take it, and whether it lies below a held directory, where no
// reparse point is followed (the held directory itself is what was held).
struct WindowsFileSystem::Reached {
  std::wstring path;
  bool below = false;
  Links links(Links asked) const { return below ? Links::not_followed : asked; }
};

Result<WindowsFileSystem::Reached> WindowsFileSystem::reach(const std::string& path) const {
  auto wide = win32_path(path);
  if (!wide) return wide.status();
  auto place = held_.place_of(*wide);
  if (!place) return place.status();
  return Reached{*std::move(wide), place.value() == WindowsHeldDirectories::Place::below};
}

namespace {

class WindowsFile : public File {
 public:
  WindowsFile(HANDLE handle, bool writable, std::shared_ptr<WindowsFileSystem::OpenFiles> registry)
      : handle_(handle), writable_(writable), registry_(std::move(registry)) {
    if (identify(handle, id_)) {
      const std::lock_guard held(registry_->lock);
      registry_->files.push_back(this);
    }
  }
  ~WindowsFile() override {
    const std::lock_guard held(registry_->lock);
    std::erase(registry_->files, this);
  }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  const FileId& id() const { return id_; }
  // Our handle goes; later calls fail as on a file closed. The replaced table's open in
  // the scan is the one that meets this, and it is only closed afterwards.
  void release() { handle_.reset(); }

  Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t count) override {
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      OVERLAPPED where = at(offset + done);
      const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(handle_.get(), out + done, wanted, &got, &where)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return last_error();
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  Status write_at(std::uint64_t offset, const void* data, std::size_t count) override {
    if (!writable_) return Status(Errc::access, ERROR_ACCESS_DENIED);
    const char* in = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < count) {
      OVERLAPPED where = at(offset + done);
      const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
      DWORD put = 0;
      if (!WriteFile(handle_.get(), in + done, wanted, &put, &where)) return last_error();
      if (put == 0) return Status(Errc::no_space, ERROR_DISK_FULL);
      done += put;
    }
    return Status::ok();
  }

  Result<std::uint64_t> size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_.get(), &size)) return last_error();
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  Status truncate(std::uint64_t size) override {
    if (!writable_) return Status(Errc::access, ERROR_ACCESS_DENIED);
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end))
      return last_error();
    return Status::ok();
  }

  Status sync() override {
    // A handle only read from has nothing to flush, and Windows refuses it one.
    if (!writable_) return Status::ok();
    if (!FlushFileBuffers(handle_.get())) return last_error();
    return Status::ok();
  }

 private:
  Handle handle_;
  bool writable_;
  std::shared_ptr<WindowsFileSystem::OpenFiles> registry_;
  FileId id_;
};

// The attributes of the entry itself, a reparse point not followed; 0 with the error
// when there is none.
DWORD attributes_of(const std::wstring& path, Status& failure) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    failure = last_error();
    return 0;
  }
  failure = Status::ok();
  return data.dwFileAttributes;
}

bool is_directory_entry(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// A file used as a directory ("a/b" where a is a file): Windows says "path not found";
// the contract says not a directory.
Status refine_missing_path(const std::wstring& path, Status failure) {
  if (failure.os_error() != ERROR_PATH_NOT_FOUND) return failure;
  const std::size_t cut = path.find_last_of(L'\\');
  if (cut == std::wstring::npos) return failure;
  std::wstring parent = path.substr(0, cut);
  while (!parent.empty()) {
    Status none;
    const DWORD attributes = attributes_of(parent, none);
    if (none.is_ok()) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return Status(Errc::not_directory, ERROR_DIRECTORY);
      return failure;
    }
    const std::size_t up = parent.find_last_of(L'\\');
    if (up == std::wstring::npos) break;
    parent.resize(up);
  }
  return failure;
}

struct OpenPlan {
  DWORD access;
  DWORD share;
  DWORD disposition;
};

OpenPlan plan_for(OpenMode mode) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  constexpr DWORD kDenyWrites = FILE_SHARE_READ | FILE_SHARE_DELETE;
  constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
  switch (mode) {
    case OpenMode::read_shared:
      return {GENERIC_READ, kShareAll, OPEN_EXISTING};
    case OpenMode::read_write:
      return {kReadWrite, kShareAll, OPEN_EXISTING};
    case OpenMode::read_write_locked:
      return {kReadWrite, kDenyWrites, OPEN_EXISTING};
    case OpenMode::read_locked:
      return {GENERIC_READ, kDenyWrites, OPEN_EXISTING};
    case OpenMode::create:
    case OpenMode::create_private:
      return {kReadWrite, kShareAll, CREATE_ALWAYS};
    case OpenMode::create_new:
      return {kReadWrite, kShareAll, CREATE_NEW};
    case OpenMode::create_new_locked:
      return {kReadWrite, kDenyWrites, CREATE_NEW};
  }
  return {GENERIC_READ, kShareAll, OPEN_EXISTING};
}

// Any byte-range lock held elsewhere on any byte makes the whole-range lock fail; it is
// let go at once, and the one byte of our own kept.
Status lock_whole(HANDLE handle) {
  OVERLAPPED from_start = at(0);
  constexpr DWORD kFlags = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
  if (!LockFileEx(handle, kFlags, 0, 0xFFFFFFFF, 0xFFFFFFFF, &from_start)) return last_error();
  if (!UnlockFileEx(handle, 0, 0xFFFFFFFF, 0xFFFFFFFF, &from_start)) return last_error();
  OVERLAPPED own = at((std::uint64_t{kOwnLockHigh} << 32) | kOwnLockLow);
  if (!LockFileEx(handle, kFlags, 0, 1, 0, &own)) return last_error();
  return Status::ok();
}

// The attributes FileInfo::attributes carries; read-only is the mode's.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// 100-nanosecond intervals since 1601, as Windows counts file times.
constexpr std::int64_t kEpochDifference100ns = 116444736000000000;

std::int64_t ns_from_filetime(const LARGE_INTEGER& time) {
  return (time.QuadPart - kEpochDifference100ns) * 100;
}

FileKind kind_from_attributes(DWORD attributes, bool links_followed) {
  if (!links_followed && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FileKind::link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::directory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return FileKind::other;
  return FileKind::file;
}

// A handle for asking about an entry and changing what Windows keeps about it.
HANDLE open_entry(const std::wstring& path, DWORD access, Links links) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (links == Links::not_followed) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, flags, nullptr);
}

class MutexHold : public Hold {
 public:
  explicit MutexHold(HANDLE mutex) : mutex_(mutex) {}

 private:
  Handle mutex_;
};

}  // namespace

WindowsFileSystem::WindowsFileSystem() : open_files_(std::make_shared<OpenFiles>()) {}

WindowsFileSystem::~WindowsFileSystem() = default;

Result<std::unique_ptr<File>> WindowsFileSystem::open(const std::string& path, OpenMode mode) {
  auto reached = reach(path);
  if (!reached) return reached.status();
  const std::wstring& wide = reached->path;
  Status none;
  const DWORD attributes = attributes_of(wide, none);
  if (none.is_ok() && new_only_mode(mode)) return Status(Errc::exists, ERROR_FILE_EXISTS);
  if (none.is_ok() && reached->below && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return Status(Errc::io, ERROR_CANT_RESOLVE_FILENAME);
  if (none.is_ok() && is_directory_entry(attributes))
    return Status(Errc::is_directory, ERROR_DIRECTORY);
  const OpenPlan plan = plan_for(mode);
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (new_only_mode(mode) || reached->below) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE raw =
      CreateFileW(wide.c_str(), plan.access, plan.share, nullptr, plan.disposition, flags, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return refine_missing_path(wide, last_error());
  auto file = std::make_unique<WindowsFile>(raw, !read_only_mode(mode), open_files_);
  // A device or pipe under a table's name is not a file to read.
  if (GetFileType(raw) != FILE_TYPE_DISK) return Status(Errc::io, ERROR_INVALID_FUNCTION);
  // What was put under the name between the look and the open: a link is never a table.
  BY_HANDLE_FILE_INFORMATION opened{};
  if (reached->below && GetFileInformationByHandle(raw, &opened) &&
      (opened.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return Status(Errc::io, ERROR_CANT_RESOLVE_FILENAME);
  if (locking_mode(mode)) {
    if (Status locked = lock_whole(raw); !locked) return locked;
  }
  return std::unique_ptr<File>(std::move(file));
}

FileKind WindowsFileSystem::kind(const std::string& path) {
  auto found = info(path, Links::follow);
  return found ? found.value().kind : FileKind::none;
}

Result<std::vector<DirEntry>> WindowsFileSystem::list(const std::string& directory) {
  auto reached = reach(directory);
  if (!reached) return reached.status();
  const std::wstring* wide = &reached->path;
  Status none;
  const DWORD attributes = attributes_of(*wide, none);
  if (!none) return refine_missing_path(*wide, none);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (reached->below && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0))
    return Status(Errc::not_directory, ERROR_DIRECTORY);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileExW((*wide + L"\\*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return last_error();
  std::vector<DirEntry> entries;
  DWORD error = ERROR_SUCCESS;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({utf8_from_wide(name), kind_from_attributes(found.dwFileAttributes, false)});
  } while (FindNextFileW(search, &found));
  error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return status_from_windows_error(error);
  return entries;
}

Status WindowsFileSystem::remove(const std::string& path) {
  auto reached = reach(path);
  if (!reached) return reached.status();
  const std::wstring* wide = &reached->path;
  Status none;
  const DWORD attributes = attributes_of(*wide, none);
  if (!none) return refine_missing_path(*wide, none);
  if (is_directory_entry(attributes)) return Status(Errc::is_directory, ERROR_DIRECTORY);
  // The name goes at once, as on POSIX, even while the file is still open; a read-only
  // file goes too. A link is removed as a name, whatever it points at.
  Handle entry(open_entry(*wide, DELETE, Links::not_followed));
  if (!entry.valid()) return last_error();
  FILE_DISPOSITION_INFO_EX now{};
  now.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
              FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE;
  if (SetFileInformationByHandle(entry.get(), kDispositionInfoEx, &now, sizeof now))
    return Status::ok();
  // Before Windows 10 the name stays until the last open of the file ends.
  FILE_DISPOSITION_INFO on_close{};
  on_close.DeleteFile = TRUE;
  if (!SetFileInformationByHandle(entry.get(), FileDispositionInfo, &on_close, sizeof on_close))
    return last_error();
  return Status::ok();
}

Status WindowsFileSystem::make_directory(const std::string& path, std::uint32_t /*mode*/) {
  auto reached = reach(path);
  if (!reached) return reached.status();
  const std::wstring* wide = &reached->path;
  if (!CreateDirectoryW(wide->c_str(), nullptr)) return refine_missing_path(*wide, last_error());
  return Status::ok();
}

namespace {

// The one step that puts a file in another's place, even one still open (and shared for
// deletion) where Windows 10 allows it: a rename by handle with POSIX semantics.
bool rename_over_open(const std::wstring& source, const std::wstring& target) {
  Handle moving(CreateFileW(source.c_str(), DELETE | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!moving.valid()) return false;
  const std::size_t bytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + bytes, 0);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  constexpr DWORD kReplaceIfExists = 0x1;
  constexpr DWORD kPosixSemantics = 0x2;
  rename->Flags = kReplaceIfExists | kPosixSemantics;
  rename->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(rename->FileName, target.data(), bytes);
  constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  if (!SetFileInformationByHandle(moving.get(), kRenameInfoEx, rename,
                                  static_cast<DWORD>(buffer.size())))
    return false;
  // The rename by handle is not written through; the data of the file is flushed already.
  FlushFileBuffers(moving.get());
  return true;
}

// What a replacement keeps of the file it replaces, as ReplaceFileW does: its access control
// list and, where the running user may set them, its owner and group. Best effort: a
// descriptor that cannot be read or set leaves the replacement with what it inherited.
void keep_security(const std::wstring& replaced, const std::wstring& replacement) {
  Handle original(open_entry(replaced, READ_CONTROL, Links::not_followed));
  if (!original.valid()) return;
  PSID owner = nullptr;
  PSID group = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  constexpr SECURITY_INFORMATION kWhat =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  if (GetSecurityInfo(original.get(), SE_FILE_OBJECT, kWhat, &owner, &group, &dacl, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  const SECURITY_INFORMATION protection = (control & SE_DACL_PROTECTED) != 0
                                              ? PROTECTED_DACL_SECURITY_INFORMATION
                                              : UNPROTECTED_DACL_SECURITY_INFORMATION;
  std::wstring target = replacement;
  if (SetNamedSecurityInfoW(target.data(), SE_FILE_OBJECT, kWhat | protection, owner, group, dacl,
                            nullptr) != ERROR_SUCCESS) {
    SetNamedSecurityInfoW(target.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | protection,
                          nullptr, nullptr, dacl, nullptr);
  }
  LocalFree(descriptor);
}

}  // namespace

// Older Windows (and wine) replace no open file: there the handles of our own on the
// target are let go first, and the move is one MoveFileExW. Another program's open
// makes that fail, and the target stays as it was.
Status WindowsFileSystem::rename(const std::string& from, const std::string& to) {
  auto source_reached = reach(from);
  if (!source_reached) return source_reached.status();
  auto target_reached = reach(to);
  if (!target_reached) return target_reached.status();
  const std::wstring* source = &source_reached->path;
  const std::wstring* target = &target_reached->path;
  Status none;
  if (attributes_of(*source, none); !none) return refine_missing_path(*source, none);
  const DWORD target_attributes = attributes_of(*target, none);
  const bool target_exists = none.is_ok();
  if (target_exists && is_directory_entry(target_attributes))
    return Status(Errc::is_directory, ERROR_DIRECTORY);
  // A directory moved into itself: Windows answers with a sharing or access failure.
  if (target->size() > source->size() && target->compare(0, source->size(), *source) == 0 &&
      (*target)[source->size()] == L'\\')
    return Status(Errc::invalid, ERROR_INVALID_PARAMETER);
  if (target_exists) keep_security(*target, *source);
  constexpr DWORD kMove = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(source->c_str(), target->c_str(), kMove)) return Status::ok();
  const Status failure = refine_missing_path(*target, last_error());
  if (failure.os_error() != ERROR_ACCESS_DENIED || !target_exists) return failure;
  if (rename_over_open(*source, *target)) return Status::ok();
  Handle held(open_entry(*target, FILE_READ_ATTRIBUTES, Links::not_followed));
  FileId id;
  if (!held.valid() || !identify(held.get(), id)) return failure;
  held.reset();
  bool ours = false;
  {
    const std::lock_guard files(open_files_->lock);
    for (WindowsFile* file : open_files_->files) {
      if (file->id() == id) {
        file->release();
        ours = true;
      }
    }
  }
  if (!ours) return failure;
  if (!MoveFileExW(source->c_str(), target->c_str(), kMove)) return last_error();
  return Status::ok();
}

// NTFS journals its own metadata, and the renames that matter are written through; a
// directory has nothing of its own to flush, so this asks only that it is there.
Status WindowsFileSystem::sync_directory(const std::string& directory) {
  auto found = info(directory, Links::follow);
  if (!found) return found.status();
  if (found.value().kind != FileKind::directory)
    return Status(Errc::not_directory, ERROR_DIRECTORY);
  return Status::ok();
}

Result<FileInfo> WindowsFileSystem::info(const std::string& path, Links asked) {
  auto reached = reach(path);
  if (!reached) return reached.status();
  const std::wstring* wide = &reached->path;
  const Links links = reached->links(asked);
  Handle entry(open_entry(*wide, FILE_READ_ATTRIBUTES, links));
  if (!entry.valid()) return refine_missing_path(*wide, last_error());
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(entry.get(), FileBasicInfo, &basic, sizeof basic))
    return last_error();
  FileInfo info;
  info.kind = kind_from_attributes(basic.FileAttributes, links == Links::follow);
  const bool read_only = (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  const bool directory = info.kind == FileKind::directory;
  info.mode = directory ? (read_only ? 0555 : 0777) : (read_only ? 0444 : 0666);
  info.modified_ns = ns_from_filetime(basic.LastWriteTime);
  info.attributes = basic.FileAttributes & kKeptAttributes;
  BY_HANDLE_FILE_INFORMATION identity{};
  if (GetFileInformationByHandle(entry.get(), &identity)) {
    info.device = identity.dwVolumeSerialNumber;
    info.index =
        (static_cast<std::uint64_t>(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
  }
  return info;
}

// The path Windows gives the entry once every reparse point and "." or ".." is resolved
// (below a hold, none is followed): its last name.
Result<std::string> WindowsFileSystem::stored_name(const std::string& path) {
  auto reached = reach(path);
  if (!reached) return reached.status();
  Handle entry(open_entry(reached->path, FILE_READ_ATTRIBUTES, reached->links(Links::follow)));
  if (!entry.valid()) return refine_missing_path(reached->path, last_error());
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetFinalPathNameByHandleW(
        entry.get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    if (size == 0) return last_error();
    if (size < final.size()) {
      final.resize(size);
      break;
    }
    final.resize(size + 1);
  }
  while (final.size() > 1 && final.back() == L'\\') final.pop_back();
  return utf8_from_wide(final.substr(final.find_last_of(L'\\') + 1));
}

// There are no ids to give a file away to: keeping 0 (or nothing) succeeds, any other fails.
Status WindowsFileSystem::set_owner(const std::string& path, std::uint32_t owner,
                                    std::uint32_t group) {
  auto found = info(path, Links::not_followed);
  if (!found) return found.status();
  const bool kept = (owner == 0 || owner == kUnchanged) && (group == 0 || group == kUnchanged);
  return kept ? Status::ok() : Status(Errc::access, ERROR_ACCESS_DENIED);
}

namespace {

// Rewrites the attributes of the entry at `path` (a link itself, never its target) as
// `change` makes them from the present ones, or gives its failure; the times stay.
template <typename Change>
Status change_attributes(const std::string& path, Change change) {
  auto wide = win32_path(path);
  if (!wide) return wide.status();
  Handle entry(
      open_entry(*wide, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, Links::not_followed));
  if (!entry.valid()) return refine_missing_path(*wide, last_error());
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(entry.get(), FileBasicInfo, &basic, sizeof basic))
    return last_error();
  Result<DWORD> attributes = change(basic.FileAttributes & ~FILE_ATTRIBUTE_NORMAL);
  if (!attributes) return attributes.status();
  FILE_BASIC_INFO wanted{};  // zero times are left as they are
  wanted.FileAttributes = *attributes == 0 ? FILE_ATTRIBUTE_NORMAL : *attributes;
  if (!SetFileInformationByHandle(entry.get(), FileBasicInfo, &wanted, sizeof wanted))
    return last_error();
  return Status::ok();
}

}  // namespace

Status WindowsFileSystem::set_mode(const std::string& path, std::uint32_t mode) {
  return change_attributes(path, [mode](DWORD attributes) -> Result<DWORD> {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      return Status(Errc::io, ERROR_NOT_SUPPORTED);  // as on POSIX: a link has no mode of its own
    return (mode & 0222) == 0 ? attributes | FILE_ATTRIBUTE_READONLY
                              : attributes & ~FILE_ATTRIBUTE_READONLY;
  });
}

Status WindowsFileSystem::set_attributes(const std::string& path, std::uint32_t attributes) {
  if ((attributes & ~kKeptAttributes) != 0) return Status(Errc::invalid, ERROR_INVALID_PARAMETER);
  return change_attributes(path, [attributes](DWORD present) -> Result<DWORD> {
    return (present & ~kKeptAttributes) | attributes;
  });
}

Status WindowsFileSystem::set_modified(const std::string& path, std::int64_t modified_ns) {
  auto wide = win32_path(path);
  if (!wide) return wide.status();
  Handle entry(open_entry(*wide, FILE_WRITE_ATTRIBUTES, Links::not_followed));
  if (!entry.valid()) return refine_missing_path(*wide, last_error());
  FILE_BASIC_INFO wanted{};  // zero times and attributes are left as they are
  wanted.LastWriteTime.QuadPart = modified_ns / 100 + kEpochDifference100ns;
  if (!SetFileInformationByHandle(entry.get(), FileBasicInfo, &wanted, sizeof wanted))
    return last_error();
  return Status::ok();
}

Result<std::unique_ptr<Hold>> WindowsFileSystem::lock_directory(const std::string& directory) {
  auto reached = reach(directory);
  if (!reached) return reached.status();
  const std::wstring* wide = &reached->path;
  Handle entry(open_entry(*wide, FILE_READ_ATTRIBUTES, reached->links(Links::follow)));
  if (!entry.valid()) return refine_missing_path(*wide, last_error());
  BY_HANDLE_FILE_INFORMATION identity{};
  if (!GetFileInformationByHandle(entry.get(), &identity)) return last_error();
  if ((identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (reached->below && (identity.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0))
    return Status(Errc::not_directory, ERROR_DIRECTORY);
  // One name per directory on this machine, whatever path reached it.
  wchar_t name[96];
  swprintf(name, 96, L"Global\\campofix-%08lx-%08lx%08lx",
           static_cast<unsigned long>(identity.dwVolumeSerialNumber),
           static_cast<unsigned long>(identity.nFileIndexHigh),
           static_cast<unsigned long>(identity.nFileIndexLow));
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) return last_error();
  auto hold = std::make_unique<MutexHold>(mutex);
  if (GetLastError() == ERROR_ALREADY_EXISTS) return Status(Errc::busy, ERROR_ALREADY_EXISTS);
  return std::unique_ptr<Hold>(std::move(hold));
}

std::uint32_t WindowsFileSystem::running_user() { return 0; }

Result<std::unique_ptr<Hold>> WindowsFileSystem::hold_directory(const std::string& path,
                                                                Links links) {
  auto wide = win32_path(path);
  if (!wide) return wide.status();
  return held_.hold(*wide, links == Links::follow);
}

std::optional<std::string> WindowsFileSystem::held_name(const std::string& directory,
                                                        std::string_view name) {
  auto wide = win32_path(host_child(directory, std::string(name)));
  if (!wide) return std::nullopt;
  const std::optional<std::wstring> held = held_.held_as(*wide);
  if (!held) return std::nullopt;
  return utf8_from_wide(*held);
}

Holders WindowsFileSystem::open_elsewhere(const std::string& path) {
  auto reached = reach(path);
  if (!reached) return Holders::none;
  // Every open of ours lets others delete; an open that does not is someone else's.
  Handle probe(CreateFileW(
      reached->path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | (reached->below ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr));
  return !probe.valid() && GetLastError() == ERROR_SHARING_VIOLATION ? Holders::some
                                                                     : Holders::none;
}

}  // namespace campofix::platform
