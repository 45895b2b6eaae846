#!/usr/bin/env bash
# The set-up script of make demo, make test and CI, against stand-ins for dpkg-query, id
# and apt-get: it names exactly what is missing to a user, installs exactly that as root
# (apt-get update once, no question asked, no input read) and does nothing when all is
# there; each level asks only for its own packages.
set -euo pipefail

script=${CAMPOFIX_SOURCE_DIR:?}/tools/ensure_packages.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$tmp/bin"
cat >"$tmp/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
package=${!#}
[[ " $FAKE_MISSING " == *" $package "* ]] && { echo "no packages found matching $package" >&2; exit 1; }
printf 'install ok installed'
FAKE
printf '#!/usr/bin/env bash\necho "$FAKE_UID"\n' >"$tmp/bin/id"
printf '#!/usr/bin/env bash\necho "${DEBIAN_FRONTEND:-}: $*" >>"$FAKE_APT_LOG"\n' >"$tmp/bin/apt-get"
chmod +x "$tmp/bin"/*

# case LEVEL UID MISSING STATUS STDERR APT_CALLS
case_() {
  : >"$tmp/apt.log"
  local status=0
  FAKE_MISSING=$3 FAKE_UID=$2 FAKE_APT_LOG=$tmp/apt.log PATH="$tmp/bin:$PATH" \
    bash "$script" "$1" </dev/null >"$tmp/out" 2>"$tmp/err" || status=$?
  [[ $status == "$4" ]] || fail "$1 as $2 missing '$3': status $status, not $4"
  [[ $(cat "$tmp/out") == "" ]] || fail "$1 as $2: wrote to stdout: $(cat "$tmp/out")"
  [[ $(cat "$tmp/err") == "$5" ]] || fail "$1 as $2 missing '$3': stderr was
$(cat "$tmp/err")"
  [[ $(cat "$tmp/apt.log") == "$6" ]] || fail "$1 as $2 missing '$3': apt-get ran
$(cat "$tmp/apt.log")"
}

case_ test 1000 "tmux python3-dbf" 1 "These Debian packages are missing; install them with:
  sudo apt-get install tmux python3-dbf" ""
case_ build 1000 "cmake tmux python3-dbf" 1 "These Debian packages are missing; install them with:
  sudo apt-get install cmake" ""
case_ build 1000 "tmux python3-dbf clang-format" 0 "" ""
case_ test 1000 "clang-format" 0 "" ""
case_ ci 1000 "clang-format" 1 "These Debian packages are missing; install them with:
  sudo apt-get install clang-format" ""
case_ test 0 "libncurses-dev mandoc" 0 "Installing the missing Debian packages: libncurses-dev mandoc" \
  "noninteractive: update -qq
noninteractive: install -y -qq --no-install-recommends libncurses-dev mandoc"
case_ ci 0 "" 0 "" ""
case_ ci 1000 "wine zip" 0 "" ""
case_ windows 1000 "wine zip" 1 "These Debian packages are missing; install them with:
  sudo apt-get install wine zip" ""
case_ nonsense 0 "" 2 "usage: $script build|test|ci|bench|windows" ""
echo "ensure_packages_test: ok"
