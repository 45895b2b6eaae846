#!/usr/bin/env bash
# The Debian packages the project needs, in this one place, and their installation:
#   tools/ensure_packages.sh build   the program, make demo, make install, make package
#   tools/ensure_packages.sh test    and the tests (make test, make sanitize-test)
#   tools/ensure_packages.sh ci      and what CI checks besides (the format check)
#   tools/ensure_packages.sh bench   and the benchmarks' peers and tools (the file systems
#                                    they make, the profiler)
#   tools/ensure_packages.sh windows the Windows build (make windows) and its tests under wine
# As root the missing ones are installed (apt-get update once, then install, with no
# question asked, so it runs with no terminal and no input). Otherwise it stops with the
# one line that installs exactly what is missing.
set -euo pipefail

build_packages=(build-essential cmake ninja-build pkg-config libncurses-dev file nlohmann-json3-dev)
test_packages=(libgtest-dev tmux procps strace acl python3 python3-dbf python3-dbfread
  python3-jsonschema pgdbf gdal-bin clang libclang-rt-14-dev groff-base mandoc lintian)
ci_packages=(clang-format)
bench_packages=(hyperfine xfsprogs btrfs-progs linux-perf time)
# The cross compiler, wine to run what it makes, and zip and groff for the release's zip
# (its manual page as text); the tests under wine use tmux from the test level.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 zip groff-base)

case ${1:-} in
  build) wanted=("${build_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
  ci) wanted=("${build_packages[@]}" "${test_packages[@]}" "${ci_packages[@]}") ;;
  bench) wanted=("${build_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
  windows) wanted=("${build_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}") ;;
  *)
    echo "usage: $0 build|test|ci|bench|windows" >&2
    exit 2
    ;;
esac

if ! command -v dpkg-query >/dev/null; then
  echo "$0: not a Debian system; the packages needed are: ${wanted[*]}" >&2
  exit 0
fi

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
((${#missing[@]})) || exit 0

if [[ $(id -u) != 0 ]]; then
  echo "These Debian packages are missing; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing the missing Debian packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq </dev/null
apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
