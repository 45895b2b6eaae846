// The tables the form's run refused for a header that does not fit its file, counted as the
// scan tells them (a ScanObserver), for the one line on stdout once the terminal is the
// shell's again: the run log holds only figures, and --check shows the way (what --repair
// would do with each).
#pragma once

#include <cstdint>
#include <string>

#include "repair/scan_observer.h"

namespace campofix::driver {

class HeaderRefusals final : public repair::ScanObserver {
 public:
  void company_passed_over(repair::PassedOver /*why*/) override {}
  void listed(const repair::CompanyDirectories& /*directories*/, std::size_t /*tables*/,
              bool /*readable*/) override {}
  void table(const repair::TableLook& look, bool converted,
             const repair::RebuildTotals* totals) override;

  std::uint64_t count() const { return refused_; }
  // "campofix: 2 tabelas recusadas por cabeçalho danificado; ver campofix --check" (UTF-8, no
  // line end); empty when none was refused so.
  std::string summary() const;

 private:
  std::uint64_t refused_ = 0;
};

}  // namespace campofix::driver
