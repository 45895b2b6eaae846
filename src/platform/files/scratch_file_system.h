// Wraps another FileSystem for a run that must write nothing: files of one given name (in
// any directory, letter case ignored) are made, written, read and removed in memory, and
// every other call that could change a disk is refused with Errc::access, as by
// ReadOnlyFileSystem. Reads, listings (the files in memory added), entry information, directory
// locks and open_elsewhere are passed on, and the read-only opens are the wrapped one's own
// (syncing them writes nothing). The wrapped one must outlive this.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/files/read_only_file_system.h"

namespace campofix::platform {

class ScratchFileSystem : public ReadOnlyFileSystem {
 public:
  ScratchFileSystem(FileSystem& inner, std::string scratch_name)
      : ReadOnlyFileSystem(inner), inner_(inner), scratch_name_(std::move(scratch_name)) {}

  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override;
  FileKind kind(const std::string& path) override;
  Result<std::vector<DirEntry>> list(const std::string& directory) override;
  Status remove(const std::string& path) override;
  Result<FileInfo> info(const std::string& path, Links links) override;

 private:
  bool scratch(const std::string& path) const;

  FileSystem& inner_;
  std::string scratch_name_;
  std::map<std::string, std::shared_ptr<std::string>> files_;  // by host path
};

}  // namespace campofix::platform
