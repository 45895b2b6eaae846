// The lock a run holds on its working directory from its start to its end: a lock on the
// directory itself, so no file is made and a run that ends at the form leaves nothing.
// A second instance over the same working directory finds it and stops before anything
// is shown or touched.
#pragma once

#include <memory>
#include <string_view>

#include "platform/files/file_system.h"

namespace campofix::driver {

struct RunLock {
  bool held_elsewhere = false;
  // The lock, for as long as the run lasts; empty when the host gave none for another
  // reason (a directory that may not be read), and the run goes on without it.
  std::unique_ptr<platform::Hold> hold;
};

RunLock lock_working_directory(platform::FileSystem& fs);

}  // namespace campofix::driver
