// The refill of a rebuilt table: every record of `COPIA`, in physical order and deleted
// ones included, appended to `ORIG` as an ordinary record. Each field of the new
// structure takes the value of COPIA's first field of that name; a duplicated name takes
// the first value among all its copies that is not empty, else the first copy's value.
// Field positions are resolved once, before the first record. A field whose name is not
// duplicated and which is not a memo has its source field's very definition, so its
// stored bytes are copied as they are.
#pragma once

#include "platform/table/field_def.h"
#include "platform/table/table_engine.h"
#include "repair/dupl_map.h"

namespace campofix::repair {

inline constexpr std::string_view kRebuiltAlias = "ORIG";
inline constexpr std::string_view kBackupAlias = "COPIA";

// Preconditions: ORIG and COPIA are open. Leaves COPIA current, at end of file, or at the
// record after which a failure was given up (the engine's given_up() grew): the refill is
// then incomplete and goes no further. A merged value of another type than the field's
// reaches the error handler through the engine's write; after Default the field keeps the
// first copy's value.
void copy_records(platform::TableEngine& tables, const platform::STRU& VNOVASTRU,
                  const DUPL_MAP& XREGDUPL);

}  // namespace campofix::repair
