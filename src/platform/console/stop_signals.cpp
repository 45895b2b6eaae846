// The handler can be given nothing but the signal's number, so what it notes lives in the
// one flag below, and the actions it puts back in the one pointer beside it.
#include "platform/console/stop_signals.h"

#include <iterator>

namespace campofix::platform {
namespace {

constexpr int kStopping[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t asked = 0;
const struct sigaction* earlier_actions = nullptr;

void note_stop(int signal_number) {
  if (asked == 0) asked = signal_number;
  for (int i = 0; i < static_cast<int>(std::size(kStopping)); ++i) {
    if (kStopping[i] == signal_number) sigaction(signal_number, &earlier_actions[i], nullptr);
  }
}

}  // namespace

StopSignals::StopSignals() {
  static_assert(sizeof kStopping / sizeof kStopping[0] == kCount);
  asked = 0;
  earlier_actions = earlier_;
  for (int i = 0; i < kCount; ++i) {
    if (sigaction(kStopping[i], nullptr, &earlier_[i]) != 0 || earlier_[i].sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction wanted {};
    wanted.sa_handler = note_stop;
    sigemptyset(&wanted.sa_mask);
    installed_[i] = sigaction(kStopping[i], &wanted, nullptr) == 0;
  }
}

StopSignals::~StopSignals() {
  for (int i = 0; i < kCount; ++i) {
    if (installed_[i]) sigaction(kStopping[i], &earlier_[i], nullptr);
  }
  earlier_actions = nullptr;
}

bool StopSignals::requested() const { return asked != 0; }
int StopSignals::signal_number() const { return asked; }

}  // namespace campofix::platform
