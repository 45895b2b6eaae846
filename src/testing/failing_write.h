// A file system whose files of one name (matched at the end of the path) fail their n-th
// write, once: a write of the rebuilt table that fails midway, whichever thread makes it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "testing/faulty_file_system.h"
#include "testing/forwarding_file.h"

namespace campofix::test_support {

class FailingWrite final : public platform::FaultyFileSystem {
 public:
  FailingWrite(platform::FileSystem& inner, std::string name, int nth)
      : FaultyFileSystem(inner), name_(std::move(name)), nth_(nth) {}

  platform::Result<std::unique_ptr<platform::File>> open(const std::string& path,
                                                         platform::OpenMode mode) override {
    auto file = FaultyFileSystem::open(path, mode);
    if (!file || !path.ends_with(name_)) return file;
    return std::unique_ptr<platform::File>(std::make_unique<File>(std::move(*file), *this));
  }

 private:
  class File final : public ForwardingFile {
   public:
    File(std::unique_ptr<platform::File> inner, FailingWrite& owner)
        : ForwardingFile(std::move(inner)), owner_(owner) {}
    platform::Status write_at(std::uint64_t offset, const void* data, std::size_t count) override {
      {
        const std::lock_guard held(owner_.lock_);
        if (++owner_.writes_ == owner_.nth_) return platform::Status(platform::Errc::io, 5);
      }
      return inner().write_at(offset, data, count);
    }

   private:
    FailingWrite& owner_;
  };

  std::string name_;
  int nth_;
  std::mutex lock_;
  int writes_ = 0;
};

}  // namespace campofix::test_support
