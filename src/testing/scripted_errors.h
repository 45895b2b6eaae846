// An ErrorHandler that answers from a script instead of an alert, and keeps every error it
// was handed. With no answer left it takes Default where the error allows it, else Quit.
// Quit throws ProgramExit{1}, as the real handler does after its lines.
#pragma once

#include <deque>
#include <vector>

#include "platform/errors/error_handler.h"

namespace campofix::test_support {

class ScriptedErrors final : public platform::ErrorHandler {
 public:
  enum class Answer { retry, use_default, quit };

  void answer(Answer next) { answers_.push_back(next); }
  platform::Choice handle(const platform::EngineError& error) override;
  const std::vector<platform::EngineError>& seen() const { return seen_; }

 private:
  std::deque<Answer> answers_;
  std::vector<platform::EngineError> seen_;
};

}  // namespace campofix::test_support
