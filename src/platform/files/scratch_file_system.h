// Wraps another FileSystem for a run that must write nothing: files of one given name (in
// any directory, letter case ignored) are made, written, read and removed in memory, and
// every other call that could change a disk is refused with Errc::access, as by
// ReadOnlyFileSystem. Reads, listings (the files in memory added), entry information, directory
// locks and open_elsewhere are passed on, and the read-only opens are the wrapped one's own
// (syncing them writes nothing). The wrapped one must outlive this.
// A file in memory made after expect_like named its model keeps only where it differs from
// the model (scratch_bytes.h), which is read (through the wrapped one) for the rest: a dry
// run's rebuild of a table that is still that table costs a few blocks, whatever its size.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/files/read_only_file_system.h"

namespace campofix::platform {

class ScratchBytes;

class ScratchFileSystem : public ReadOnlyFileSystem {
 public:
  ScratchFileSystem(FileSystem& inner, std::string scratch_name);
  ~ScratchFileSystem() override;

  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override;
  FileKind kind(const std::string& path) override;
  Result<std::vector<DirEntry>> list(const std::string& directory) override;
  Status remove(const std::string& path) override;
  Result<FileInfo> info(const std::string& path, Links links) override;
  // Only the files in memory open for writing, so the copy is read and written here: a
  // patch of a table made in memory as its model allows (expect_like).
  Result<CopyMethod> copy_contents(File& from, File& to, Meter* meter) override;
  // Kept for the next file of the scratch name made at `path` (exactly, or in another letter
  // case), until that file is removed.
  void expect_like(const std::string& path, const std::string& model) override;

 private:
  bool scratch(const std::string& path) const;
  std::unique_ptr<File> model_for(const std::string& path);

  FileSystem& inner_;
  std::string scratch_name_;
  std::map<std::string, std::shared_ptr<ScratchBytes>> files_;  // by host path
  std::map<std::string, std::string> models_;                   // by host path
};

}  // namespace campofix::platform
