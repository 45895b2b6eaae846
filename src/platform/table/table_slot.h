// What one table slot of the engine holds; shared by the engine's source files only.
#pragma once

#include <memory>
#include <string>

#include "platform/files/program_path.h"
#include "platform/table/dbf_file.h"
#include "platform/table/table_engine.h"

namespace campofix::platform {

struct TableEngine::Slot {
  std::string alias;
  std::string shown;  // the table's program path as alerts show it
  std::unique_ptr<DbfFile> table;
};

// Where a table may be: the path, and the text alerts show for it.
struct TableEngine::Place {
  ProgramPath path;
  std::string shown;
};

struct TableEngine::Found {
  ProgramPath path;  // as the program named it
  std::string host;  // where it is on disk
};

// Inline: every field read and write of a record loop starts here.
inline TableEngine::Slot* TableEngine::current_slot_state() const {
  return selected_ != nullptr && selected_->table ? selected_ : nullptr;
}

}  // namespace campofix::platform
