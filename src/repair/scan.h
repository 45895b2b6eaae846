// `CHECASTRU`: the table scan of one company directory. Lists its *.DBF tables, opens each
// in the current slot, analyses its structure, hands each table with duplicated field names
// to `CVARQUIVO` and writes the structure report of each rebuilt table and the directory's
// conversion count. First it removes what an interrupted run left there.
//
// Preconditions: the engine's default directory and search path are the company directory
// (VDIR without its trailing "\"); VDIR ends with "\"; line output goes to the run log.
// On return no table is open and slot 1 is current.
#pragma once

#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/table/field_def.h"
#include "repair/company_tables.h"
#include "repair/divergence.h"
#include "repair/scan_observer.h"

namespace campofix::repair {

// The scan's run variables, for one company directory.
struct ScanVars {
  int VCONVERT = 0;               // tables converted here
  std::vector<std::string> VDBF;  // the table file names, as listed
  std::string XARQ;               // the current table's file name
  platform::STRU VSTRU;           // its structure (empty when it could not be opened)
  platform::STRU VNOVASTRU;       // the structure it is rebuilt with
  platform::STRU VSTRUDUPL;       // every field whose name occurs more than once
};

// A table with duplicated names whose header does not fit its file (SizeFit) is not
// rebuilt: its "Arquivo:" line and a line saying what does not fit. Values a rebuild does
// not keep exactly go to `divergences` (may be null); what became of each table is told
// to `observer` (may be null).
// With `mend_headers` (the unattended repair) a table whose count or tail is wrong is
// mended, with or without repeated names (table_look.h), and gets a line saying so after
// its "Arquivo:" line.
// With `named` (tables the operator named by path) the scan looks at those in place of the
// listing; "Existem" counts them.
void CHECASTRU(platform::Context& context, const std::string& VDIR,
               DivergenceSink* divergences = nullptr, ScanObserver* observer = nullptr,
               bool mend_headers = false, const NamedChoice* named = nullptr);

}  // namespace campofix::repair
