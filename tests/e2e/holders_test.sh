#!/usr/bin/env bash
# The look for other programs holding a table, on the real binary with no terminal
# (--check): a table held only through a mapping, its descriptor closed, is passed over as
# one held open; the look never stats another process's descriptors (strace sees no stat
# under /proc/<pid>/fd); an ordinary user looking at a table it does not own, which another
# user's processes might hold, says that it cannot tell. Then the form's run (tmux) as that
# user writes the same in the run log, and converts the table.
set -euo pipefail

build=${CAMPOFIX_BUILD_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init holders

if [[ $(id -u) != 0 ]]; then
  echo "holders_test: skipped, the other users are played through setpriv as root"
  exit 77
fi
operator="setpriv --reuid 1234 --regid 1234 --clear-groups"
program_for_user "$operator"

"$build/tools/make_demo" "$tmp/work"
chmod -R a+rwX "$tmp/work"
table=$tmp/work/firma1/CLIENTES.DBF

check() {  # check PREFIX: --check of company 1; sets $status and $out
  status=0
  (cd "$tmp/work" && $1 "$bin" --check --first 1 --last 1 </dev/null >"$tmp/out" 2>"$tmp/err") ||
    status=$?
  out=$(cat "$tmp/out")
}

# A mapping alone: the holder maps the table and closes its descriptor, as fuser still finds.
# (Python's own mmap keeps a copy of the descriptor: the C library's is called instead.)
/usr/bin/python3 - "$table" "$tmp/mapped" <<'EOF' &
import ctypes, mmap, os, sys, time
libc = ctypes.CDLL(None, use_errno=True)
libc.mmap.restype = ctypes.c_void_p
libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                      ctypes.c_long]
fd = os.open(sys.argv[1], os.O_RDWR)
address = libc.mmap(None, 4096, mmap.PROT_READ | mmap.PROT_WRITE, mmap.MAP_SHARED, fd, 0)
os.close(fd)
if address in (None, ctypes.c_void_p(-1).value):
    sys.exit(1)
open(sys.argv[2], "w").close()
time.sleep(60)
EOF
mapper=$!
e2e_on_exit="kill $mapper 2>/dev/null || true"
wait_for_file_made() { for _ in $(seq 100); do [[ -e $1 ]] && return 0; sleep 0.1; done; fail "$1 never appeared"; }
wait_for_file_made "$tmp/mapped"
check ""
grep -qxF "firma1/CLIENTES.DBF: seria ignorada, em uso por outro programa" <<<"$out" ||
  fail "a table held through a mapping was not passed over: $out"
kill "$mapper"
wait "$mapper" 2>/dev/null || true

# No stat, lstat or statx of another process's descriptors (what hung on a stuck mount).
(cd "$tmp/work" && strace -f -qq -e trace=stat,lstat,newfstatat,statx -o "$tmp/trace" \
  "$bin" --check --first 1 --last 1 </dev/null >/dev/null 2>&1) || true
[[ -s $tmp/trace ]] || fail "strace saw nothing"
if grep -E '"/proc/[0-9]+/fd/' "$tmp/trace" | head -3 | grep .; then
  fail "the look stats other processes' descriptors"
fi

# The operator on root's table, held open by nobody it could see: it cannot tell.
chown root:root "$table"
sleep 60 <"$table" &
holder=$!
e2e_on_exit="kill $holder 2>/dev/null || true"
check "$operator"
unknown="firma1/CLIENTES.DBF: seria reconstruída; NOME: campos 2 C(40), 4 C(30), 7 C(40); CIDADE: campos 3 C(20), 6 C(25); não foi possível ver se outro programa a mantém aberta"
grep -qxF "$unknown" <<<"$out" || fail "the check did not say it cannot tell: $out"
# Root sees that holder.
check ""
grep -qxF "firma1/CLIENTES.DBF: seria ignorada, em uso por outro programa" <<<"$out" ||
  fail "root did not see the holder: $out"
kill "$holder"
wait "$holder" 2>/dev/null || true

# The form's run as the operator: the run log says it too, and the table is converted.
start_pane "$tmp/work" "$operator '$bin'; echo \$? >'$tmp/status'; sleep 60"
wait_for "Confirma: N"
keys 1 Enter 1 Enter S
wait_for "Visualiza"
keys Escape
expect_status 0 "the operator's run did not end with 0"
log=$(iconv -f CP850 -t UTF-8 "$tmp/work/converte.txt" | tr -d '\r')
grep -qxF " Arquivo CLIENTES.DBF: não foi possível ver se outro programa o mantém aberto" <<<"$log" ||
  fail "the run log does not say it: $log"
echo "holders_test: ok"
