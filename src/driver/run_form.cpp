/*
 * Paints the box and the prompts on a cleared screen, reads the range and the confirmation through
 * one form bound to the run variables, and returns whether the answer was "S".
 */
#include "driver/run_form.h"

#include <string_view>

#include "driver/company_range.h"
#include "driver/driver_texts.h"
#include "platform/console/field_form.h"

namespace campofix::driver {

namespace {

constexpr std::string_view kConfirmPicture = "@!A";

}  // namespace

bool run_form(platform::Context& context, RunVars& vars) {
  platform::Console& console = context.console;
  console.set_colour(driver_texts::kScreenColour);
  console.clear();
  console.set_cursor(0, 0);
  console.box_double(8, 8, 13, 60);
  console.write_at(8, 10, driver_texts::kTitle);

  platform::FieldForm form(console);
  console.write_at(10, 10, driver_texts::kFirstPrompt);
  form.add_number(10, 27, kCompanyPicture, vars.VEMPINI);
  console.write_at(11, 10, driver_texts::kLastPrompt);
  // The check reads the first number as it stands when it runs: after a first of 3, a last of 2
  // fails and 3 passes, so one company is a valid range.
  form.add_number(11, 27, kCompanyPicture, vars.VEMPFIM,
                  [&vars] { return vars.VEMPFIM >= vars.VEMPINI; });
  console.write_at(12, 10, driver_texts::kConfirmPrompt);
  form.add_text(12, 20, kConfirmPicture, vars.VCONF,
                [&vars] { return vars.VCONF == "S" || vars.VCONF == "N"; });

  console.set_cursor_shape(1);
  form.run();
  return vars.VCONF == "S";
}

}  // namespace campofix::driver
