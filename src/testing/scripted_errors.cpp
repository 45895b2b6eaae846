/*
 * Answers engine errors from a queue; an answer the error does not permit, such as retry where
 * can_retry is false, is still used up and ends in ProgramExit.
 */
#include "testing/scripted_errors.h"

#include "platform/program_exit.h"

namespace campofix::test_support {

platform::Choice ScriptedErrors::handle(const platform::EngineError& error) {
  seen_.push_back(error);
  Answer next = error.can_default ? Answer::use_default : Answer::quit;
  if (!answers_.empty()) {
    next = answers_.front();
    answers_.pop_front();
  }
  if (next == Answer::retry && error.can_retry) return platform::Choice::retry;
  if (next == Answer::use_default && error.can_default) return platform::Choice::use_default;
  throw platform::ProgramExit{platform::exit_status::kQuit};
}

}  // namespace campofix::test_support
