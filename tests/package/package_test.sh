#!/usr/bin/env bash
# What make install and make package give: a release build of its own (the release
# preset, in a scratch directory), installed with DESTDIR and --prefix, and packaged with
# CPack; the .deb unpacked into a scratch root (dpkg-deb -x), whose program must be
# stripped, show its version and check the demo data, beside its manual pages (English and
# Brazilian Portuguese), the licence
# as its copyright file and its changelog; lintian, where it is installed, reports neither
# an error nor a warning on it. make install runs over that build too, to a prefix with a
# blank.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
build=${CAMPOFIX_BUILD_DIR:?}
version=${CAMPOFIX_VERSION:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

stripped() { ! readelf -S "$1" | grep -qE '\.symtab|\.debug_'; }

cmake --preset release -S "$source_dir" -B "$tmp/build" >/dev/null
cmake --build "$tmp/build" -j 4 >/dev/null
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$tmp/build/CMakeCache.txt" || fail "not a release build"

DESTDIR="$tmp/staging" cmake --install "$tmp/build" --prefix /opt/campofix >/dev/null
[[ -x $tmp/staging/opt/campofix/bin/campofix ]] || fail "no program in bin/"
[[ -f $tmp/staging/opt/campofix/share/man/man1/campofix.1.gz ]] || fail "no manual page in share/man/man1/"
[[ -f $tmp/staging/opt/campofix/share/man/pt_BR/man1/campofix.1.gz ]] ||
  fail "no Portuguese manual page in share/man/pt_BR/man1/"
stripped "$tmp/staging/opt/campofix/bin/campofix" || fail "the installed program is not stripped"

# make install itself, over that build (the make target "release" taken as done), to a
# prefix with a blank in it.
mkdir -p "$tmp/make/build"
ln -s "$tmp/build" "$tmp/make/build/release"
make -s -C "$tmp/make" -f "$source_dir/Makefile" -o release install PREFIX="/opt/my prefix" \
  DESTDIR="$tmp/make staging" >/dev/null
[[ -x "$tmp/make staging/opt/my prefix/bin/campofix" ]] || fail "make install: no program in bin/"
[[ -f "$tmp/make staging/opt/my prefix/share/man/man1/campofix.1.gz" ]] ||
  fail "make install: no manual page in share/man/man1/"

(cd "$tmp/build" && cpack >/dev/null)
deb=$tmp/build/campofix_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no package $deb"
[[ $(dpkg-deb -f "$deb" Package) == campofix && $(dpkg-deb -f "$deb" Version) == "$version" ]] ||
  fail "package name or version"
depends=$(dpkg-deb -f "$deb" Depends)
names=" $(sed -E 's/ \([^)]*\)//g; s/,//g' <<<"$depends") "
for library in libc6 libncursesw6 libtinfo6 libstdc++6; do
  [[ $names == *" $library "* ]] || fail "Depends lacks $library: $depends"
done

dpkg-deb -x "$deb" "$tmp/root"
program=$tmp/root/usr/bin/campofix
stripped "$program" || fail "the packaged program is not stripped"
[[ $("$program" --version </dev/null) == "campofix $version" ]] || fail "--version of the package"
"$build/tools/make_demo" "$tmp/demo"
status=0
report=$(cd "$tmp/demo" && "$program" --check </dev/null) || status=$?
[[ $status == 1 ]] || fail "--check of the package ended with $status, not 1"
[[ $(head -1 <<<"$report") == "firma1: 4 tabelas" ]] || fail "--check printed: $report"
[[ $(tail -1 <<<"$report") == "Total: 3 diretórios, 8 tabelas, "* ]] || fail "--check printed: $report"

page=$tmp/root/usr/share/man/man1/campofix.1.gz
zcat "$page" >"$tmp/campofix.1"
cmp -s "$tmp/campofix.1" "$source_dir/doc/campofix.1" || fail "the packaged manual page is another"
zcat "$tmp/root/usr/share/man/pt_BR/man1/campofix.1.gz" >"$tmp/campofix.pt_BR.1"
cmp -s "$tmp/campofix.pt_BR.1" "$source_dir/doc/campofix.pt_BR.1" ||
  fail "the packaged Portuguese manual page is another"
# man finds it for a Portuguese locale.
if command -v man >/dev/null; then
  MANPATH=$tmp/root/usr/share/man LANGUAGE=pt_BR LANG=C.UTF-8 man -L pt_BR campofix 2>/dev/null |
    grep -q "DESCRIÇÃO" || fail "man -L pt_BR does not find the Portuguese page"
fi
docs=$tmp/root/usr/share/doc/campofix
cmp -s "$docs/copyright" "$source_dir/LICENSE" || fail "the package's copyright file is not the licence"
[[ $(zcat "$docs/changelog.gz" | head -1) == "campofix ($version) "* ]] ||
  fail "the changelog's last entry is not version $version: $(zcat "$docs/changelog.gz" | head -1)"
if command -v lintian >/dev/null; then
  # As root lintian says it would rather not be; that line is no finding.
  findings=$(lintian --fail-on error,warning "$deb" 2>&1) ||
    fail "lintian: $(grep -v 'root privileges' <<<"$findings")"
fi
du -sk "$tmp/root/usr" | cut -f1 >"$tmp/size"
echo "package_test: ok ($(stat -c %s "$deb") bytes, $(cat "$tmp/size") KiB installed)"
