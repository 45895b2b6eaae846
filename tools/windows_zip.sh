#!/usr/bin/env bash
# The Windows release: build/windows/campofix.exe (stripped, static, at most 5 MB) and
# build/windows/campofix-<version>-win64.zip holding it, the README and the manual page as
# text, with Windows line ends.
#   tools/windows_zip.sh <built exe> <configured manual page> <source dir> <output dir> <version>
set -euo pipefail
exe=$1 manual=$2 source=$3 out=$4 version=$5

x86_64-w64-mingw32-strip -o "$out/campofix.exe" "$exe"
size=$(stat -c %s "$out/campofix.exe")
if ((size > 5 * 1024 * 1024)); then
  echo "$0: campofix.exe is $size bytes, more than 5 MB" >&2
  exit 1
fi
# No DLL beside it: the only ones it may name are those every Windows has.
if x86_64-w64-mingw32-objdump -p "$out/campofix.exe" | grep 'DLL Name' |
  grep -viE 'KERNEL32|msvcrt|USER32|ADVAPI32|SHELL32|api-ms-win'; then
  echo "$0: campofix.exe needs a DLL that Windows does not ship" >&2
  exit 1
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir=$stage/campofix-$version
mkdir "$dir"
cp "$out/campofix.exe" "$dir/"
crlf() { sed 's/$/\r/'; }
crlf <"$source/README.md" >"$dir/README.txt"
# The page as a terminal shows it, without the overstrikes of bold and underline.
groff -man -Tutf8 -P-cbou "$manual" | crlf >"$dir/campofix.txt"
rm -f "$out/campofix-$version-win64.zip"
(cd "$stage" && zip -qr -X "$out/campofix-$version-win64.zip" "campofix-$version")
echo "$out/campofix-$version-win64.zip"
