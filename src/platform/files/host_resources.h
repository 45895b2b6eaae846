// What the host lends a run besides its disk: the cores this process may use, and how its
// heap keeps the memory a table's work frees for the next table.
#pragma once

namespace campofix::platform {

// The processors this process may run on (its affinity, not the machine's count); at least 1.
int usable_cores();

// From now on the heap keeps freed memory for the next table instead of giving it back to
// the host at once, and takes the large buffers of a copy or a table from itself rather than
// mapping them afresh each time: a run of many small tables otherwise pays hundreds of page
// faults a table. Called once, at the start of the program.
void keep_freed_memory();

}  // namespace campofix::platform
