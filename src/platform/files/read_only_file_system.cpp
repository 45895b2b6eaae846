/*
 * Opens files of the wrapped file system in reading modes only, and hands each back inside a File
 * that answers writing, truncating and syncing with Errc::access itself.
 */
#include "platform/files/read_only_file_system.h"

namespace campofix::platform {
namespace {

// The File of a read-only open, refusing the writes even where the inner file would not.
class ReadOnlyFile : public File {
 public:
  explicit ReadOnlyFile(std::unique_ptr<File> inner) : inner_(std::move(inner)) {}
  Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t count) override {
    return inner_->read_at(offset, buffer, count);
  }
  Status write_at(std::uint64_t, const void*, std::size_t) override { return Status(Errc::access); }
  Result<std::uint64_t> size() override { return inner_->size(); }
  Status truncate(std::uint64_t) override { return Status(Errc::access); }
  Status sync() override { return Status(Errc::access); }

 private:
  std::unique_ptr<File> inner_;
};

}  // namespace

Result<std::unique_ptr<File>> ReadOnlyFileSystem::open(const std::string& path, OpenMode mode) {
  // Checked before the inner open, since opening in a creating mode could itself change the disk.
  if (!read_only_mode(mode)) return Status(Errc::access);
  Result<std::unique_ptr<File>> file = inner_.open(path, mode);
  if (!file) return file.status();
  // The wrapper takes over the inner file, which therefore lives exactly as long as the wrapper
  // does.
  return std::unique_ptr<File>(std::make_unique<ReadOnlyFile>(std::move(*file)));
}

}  // namespace campofix::platform
