// The start-up screen with its form: the parameter screen painted in "W/B", the first and
// the last company number and the confirmation read through the field form into MAIN's
// run variables.
#pragma once

#include "driver/run_vars.h"
#include "platform/context.h"

namespace campofix::driver {

// Paints the screen, runs the form and leaves the cursor visible. True when VCONF is "S".
bool run_form(platform::Context& context, RunVars& vars);

}  // namespace campofix::driver
