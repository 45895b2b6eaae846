#include "platform/files/scratch_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/files/program_path.h"

namespace campofix::platform {
namespace {

class MemoryBytes : public File {
 public:
  explicit MemoryBytes(std::shared_ptr<std::string> bytes) : bytes_(std::move(bytes)) {}
  Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t count) override {
    if (offset >= bytes_->size()) return std::size_t{0};
    const std::size_t n = std::min<std::size_t>(count, bytes_->size() - offset);
    std::memcpy(buffer, bytes_->data() + offset, n);
    return n;
  }
  Status write_at(std::uint64_t offset, const void* data, std::size_t count) override {
    if (bytes_->size() < offset + count) bytes_->resize(offset + count);
    std::memcpy(bytes_->data() + offset, data, count);
    return {};
  }
  Result<std::uint64_t> size() override { return std::uint64_t{bytes_->size()}; }
  Status truncate(std::uint64_t size) override {
    bytes_->resize(size);
    return {};
  }
  Status sync() override { return {}; }

 private:
  std::shared_ptr<std::string> bytes_;
};

std::string_view last_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
}

}  // namespace

bool ScratchFileSystem::scratch(const std::string& path) const {
  return equal_ignoring_case(last_name(path), scratch_name_);
}

Result<std::unique_ptr<File>> ScratchFileSystem::open(const std::string& path, OpenMode mode) {
  if (!scratch(path)) {
    if (read_only_mode(mode)) return inner_.open(path, mode);
    return Status(Errc::access);
  }
  auto found = files_.find(path);
  if (creating_mode(mode)) {
    if (found != files_.end() && new_only_mode(mode)) return Status(Errc::exists);
    auto bytes = std::make_shared<std::string>();
    files_[path] = bytes;
    return std::unique_ptr<File>(std::make_unique<MemoryBytes>(bytes));
  }
  if (found == files_.end()) return Status(Errc::not_found);
  return std::unique_ptr<File>(std::make_unique<MemoryBytes>(found->second));
}

FileKind ScratchFileSystem::kind(const std::string& path) {
  if (!scratch(path)) return ReadOnlyFileSystem::kind(path);
  return files_.count(path) != 0 ? FileKind::file : FileKind::none;
}

Result<std::vector<DirEntry>> ScratchFileSystem::list(const std::string& directory) {
  Result<std::vector<DirEntry>> entries = ReadOnlyFileSystem::list(directory);
  if (!entries) return entries;
  for (const auto& [path, bytes] : files_) {
    if (path.size() > directory.size() && path.starts_with(directory) &&
        (directory.ends_with('/') || path[directory.size()] == '/') &&
        path.find('/', directory.size() + 1) == std::string::npos) {
      entries.value().push_back({std::string(last_name(path)), FileKind::file});
    }
  }
  return entries;
}

Status ScratchFileSystem::remove(const std::string& path) {
  if (!scratch(path)) return ReadOnlyFileSystem::remove(path);
  return files_.erase(path) != 0 ? Status() : Status(Errc::not_found);
}

Result<FileInfo> ScratchFileSystem::info(const std::string& path, Links links) {
  if (!scratch(path)) return ReadOnlyFileSystem::info(path, links);
  if (files_.count(path) == 0) return Status(Errc::not_found);
  FileInfo found;
  found.kind = FileKind::file;
  found.mode = 0600;
  return found;
}

}  // namespace campofix::platform
