// The run variables of MAIN and the start-up screen with its form: the parameter screen
// painted in "W/B", the first and the last company number and the confirmation read
// through the field form. The variables live in MAIN and are passed by reference.
#pragma once

#include <string>

#include "platform/context.h"

namespace campofix::driver {

struct RunVars {
  std::string VDIR1 = ".\\";
  std::string VDIR;
  int VEMPINI = 1;
  int VEMPFIM = 1;
  std::string VCONF = "N";
  std::string VARQ;
  std::string M_PAT;
};

// Paints the screen, runs the form and leaves the cursor visible. True when VCONF is "S".
bool run_form(platform::Context& context, RunVars& vars);

}  // namespace campofix::driver
