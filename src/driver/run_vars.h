// The run variables of MAIN: the working directory's prefix, the company directory of the
// moment, the range and confirmation the run form reads, and the company path. They live in
// MAIN and are passed by reference to the procedures it calls.
#pragma once

#include <string>

#include "driver/company_range.h"

namespace campofix::driver {

struct RunVars {
  std::string VDIR1 = ".\\";
  std::string VDIR;
  int VEMPINI = kFirstCompany;
  int VEMPFIM = kFirstCompany;
  std::string VCONF = "N";
  std::string VARQ;
  std::string M_PAT;
};

}  // namespace campofix::driver
