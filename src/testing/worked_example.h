// The example company the scan and whole-run tests share: CLIENTES.DBF with seven fields of
// which NOME stands three times and CIDADE twice (the copies spelled the ways header damage
// looks), and the run-log lines its scan writes beside two clean tables.
#pragma once

#include <string>
#include <vector>

#include "testing/dbf_builder.h"

namespace campofix::test_support {

// CODIGO N 6, NOME C 40, CIDADE C 20, nome C 30, VALOR N 12 2, " CIDADE\0xy" C 25, NOME C 40.
DbfBuilder worked_example_fields();

// The scan's lines for company 7 holding CLIENTES.DBF and two clean tables, the first
// conversion of that company (so the backup directory is made).
std::vector<std::string> worked_example_scan_lines();

}  // namespace campofix::test_support
