// The lock a run holds on its working directory from its start to its end: a lock on the
// directory itself, so no file is made and a run that ends at the form leaves nothing.
// A second instance over the same working directory finds it and stops before anything
// is shown or touched. A run that cannot take the lock (a directory it may enter and write
// but not read, mode 0311, cannot be locked) stops the same way: it could not see a second
// run, nor a second run it.
#pragma once

#include <memory>
#include <string_view>

#include "platform/files/file_system.h"

namespace campofix::driver {

struct RunLock {
  // Why the run may not go on, as its line for stderr (code page 850): another run holds
  // the lock, or the lock cannot be taken; empty when it is held.
  std::string_view refusal;
  // The lock, for as long as the run lasts.
  std::unique_ptr<platform::Hold> hold;
};

RunLock lock_working_directory(platform::FileSystem& fs);

}  // namespace campofix::driver
