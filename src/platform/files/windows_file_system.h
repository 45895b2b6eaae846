// The real disk through the wide-character Win32 calls. Host paths are UTF-8, "/" or "\"
// separated, relative to the working directory, with a drive letter ("C:/dados") or UNC
// ("//server/share/..."); each is made absolute and given the "\\?\" prefix, so long
// paths work and no name is altered on the way.
// - A table is in use when Windows says so: a read_write_locked or read_locked open
//   denies writes to every other open (share mode) and holds an exclusive byte-range lock
//   far beyond any data (one at a time); a sharing violation (32), or any byte-range lock
//   held elsewhere on the file (lock violation, 33), gives Errc::busy. Every open lets
//   others delete and rename, so a replacement can go over a file still open.
// - rename is one MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH); sync is
//   FlushFileBuffers; new-only creates are CREATE_NEW on the name itself, a reparse point
//   (symbolic link, junction) never followed.
// - Windows has no user and group ids or POSIX modes: owner and group read as 0, the mode
//   as 0666 or 0444 (the read-only attribute; 0777 or 0555 for a directory), and the
//   setters keep just that; the hidden, system and archive attributes are
//   FileInfo::attributes. Access is the directory's: a new file or directory takes the
//   access control list it inherits, so create_private and a directory's mode ask for
//   nothing more.
// - rename replaces a file that is still open (ours, shared for deletion) by a rename with
//   POSIX semantics where Windows has it (10 and later); elsewhere our own opens of the
//   replaced file let go of their handles first (later calls on them fail), and another
//   program's open makes the rename fail, the file in place kept. As ReplaceFileW does, the
//   file put in another's place takes the replaced file's access control list, and its owner
//   and group where the running user may set them. The directory lock is a named
//   mutex of this machine keyed by the directory's volume and file id.
// - open_elsewhere: another open that does not let others delete the file (a program
//   holding it that a replacement would fail on); one that shares everything is not seen.
// - A held directory is a handle that does not share deletion, so that no one renames or
//   replaces it while it is held; below it no reparse point is followed
//   (windows_held_directories.h).
#pragma once

#include <memory>

#include "platform/files/file_system.h"
#include "platform/files/windows_held_directories.h"

namespace campofix::platform {

class WindowsFileSystem : public FileSystem {
 public:
  WindowsFileSystem();
  ~WindowsFileSystem() override;
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override;
  FileKind kind(const std::string& path) override;
  Result<std::vector<DirEntry>> list(const std::string& directory) override;
  Status remove(const std::string& path) override;
  Status make_directory(const std::string& path, std::uint32_t mode) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status sync_directory(const std::string& directory) override;
  Result<FileInfo> info(const std::string& path, Links links) override;
  Result<std::string> stored_name(const std::string& path) override;
  Status set_owner(const std::string& path, std::uint32_t owner, std::uint32_t group) override;
  Status set_mode(const std::string& path, std::uint32_t mode) override;
  Status set_modified(const std::string& path, std::int64_t modified_ns) override;
  Status set_attributes(const std::string& path, std::uint32_t attributes) override;
  Result<std::unique_ptr<Hold>> lock_directory(const std::string& directory) override;
  Result<std::unique_ptr<Hold>> hold_directory(const std::string& path, Links links) override;
  std::optional<std::string> held_name(const std::string& directory,
                                       std::string_view name) override;
  std::uint32_t running_user() override;
  Holders open_elsewhere(const std::string& path) override;

  struct OpenFiles;  // the files open through this object, shared with each of them

 private:
  struct Reached;
  Result<Reached> reach(const std::string& path) const;

  std::shared_ptr<OpenFiles> open_files_;
  WindowsHeldDirectories held_;
};

}  // namespace campofix::platform
