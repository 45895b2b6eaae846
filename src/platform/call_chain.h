// The chain of procedures being run, innermost last, for "Called from" lines and the
// "Cancelled at: " line. A CallFrame names one procedure for as long as it lives.
#pragma once

#include <string>
#include <vector>

namespace campofix::platform {

class CallChain {
 public:
  void push(std::string procedure) { frames_.push_back(std::move(procedure)); }
  void pop() { frames_.pop_back(); }
  const std::vector<std::string>& frames() const { return frames_; }  // outermost first
  std::string innermost() const { return frames_.empty() ? std::string() : frames_.back(); }

 private:
  std::vector<std::string> frames_;
};

class CallFrame {
 public:
  CallFrame(CallChain& chain, std::string procedure) : chain_(chain) {
    chain_.push(std::move(procedure));
  }
  ~CallFrame() { chain_.pop(); }
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;

 private:
  CallChain& chain_;
};

}  // namespace campofix::platform
