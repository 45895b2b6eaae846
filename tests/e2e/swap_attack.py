"""The other user of swapped_directory_test.sh, who owns the working directory: by plain
polling it waits until `sign` (a path under the working directory) appears, then moves the
directory `held` (firma1, or firma1/ok) away and puts a link to the victim's directory in
its place, as fast as it can.

    swap_attack.py <work> <sign> <held> <victim> <report>

Writes "swapped" to <report>, or "late" when the run ended (<work>/.ended) before the sign
appeared, or within 60 s never showed it.
"""
import os
import sys
import time


def main(work, sign, held, victim, report):
    sign_path = os.path.join(work, sign)
    held_path = os.path.join(work, held)
    ended = os.path.join(work, ".ended")
    deadline = time.monotonic() + 60
    while not os.path.lexists(sign_path):
        if os.path.exists(ended) or time.monotonic() > deadline:
            with open(report, "w") as f:
                f.write("late")
            return
    os.rename(held_path, held_path + ".moved")
    os.symlink(victim, held_path)
    with open(report, "w") as f:
        f.write("swapped")


if __name__ == "__main__":
    main(*sys.argv[1:6])
