// The key code (keys.h) of one console key event, as the Linux program reads the same key
// from a terminal: kNone for a key that gives none (a modifier alone, a key up).
#pragma once

#include <windows.h>

namespace campofix::platform {

int key_from_event(const KEY_EVENT_RECORD& event);

}  // namespace campofix::platform
