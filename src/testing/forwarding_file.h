// A File that passes every call to the one it wraps: a test's double over a file system's
// files overrides only what it changes (a write lost, failed or cut short).
#pragma once

#include <memory>
#include <utility>

#include "platform/files/file_system.h"

namespace campofix::test_support {

class ForwardingFile : public platform::File {
 public:
  explicit ForwardingFile(std::unique_ptr<platform::File> inner) : inner_(std::move(inner)) {}

  platform::Result<std::size_t> read_at(std::uint64_t offset, void* buffer,
                                        std::size_t count) override {
    return inner_->read_at(offset, buffer, count);
  }
  platform::Status write_at(std::uint64_t offset, const void* data, std::size_t count) override {
    return inner_->write_at(offset, data, count);
  }
  platform::Result<std::uint64_t> size() override { return inner_->size(); }
  platform::Status truncate(std::uint64_t size) override { return inner_->truncate(size); }
  platform::Status sync() override { return inner_->sync(); }
  void start_writeback(std::uint64_t offset, std::uint64_t count) override {
    inner_->start_writeback(offset, count);
  }
  void drop_cached() override { inner_->drop_cached(); }

 protected:
  platform::File& inner() { return *inner_; }

 private:
  std::unique_ptr<platform::File> inner_;
};

}  // namespace campofix::test_support
