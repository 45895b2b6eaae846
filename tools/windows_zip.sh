#!/usr/bin/env bash
# The Windows release: build/windows/campofix.exe (stripped, static, at most 5 MB) and
# build/windows/campofix-<version>-win64.zip for a Windows operator: the program, LEIAME.txt
# (what it does, how to start it, what it writes and how to undo, in Portuguese), the licence
# the MIT terms want with every copy, and the manual pages as text, English and Brazilian
# Portuguese; nothing about building it. The texts are UTF-8 with a byte order mark (so
# Notepad reads them as such) and Windows line ends.
#   tools/windows_zip.sh <built exe> <source dir> <output dir> <version>
set -euo pipefail
exe=$1 source=$2 out=$3 version=$4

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
windows_text() { printf '\xEF\xBB\xBF'; sed 's/$/\r/'; }
sed "s/@VERSION@/$version/" "$source/doc/LEIAME.txt" | windows_text >"$dir/LEIAME.txt"
windows_text <"$source/LICENSE" >"$dir/LICENSE.txt"
# Each page as a terminal shows it, without the overstrikes of bold and underline.
for page in campofix campofix.pt_BR; do
  groff -k -man -Tutf8 -P-cbou "$source/doc/$page.1" | windows_text >"$dir/$page.txt"
done
rm -f "$out/campofix-$version-win64.zip"
(cd "$stage" && zip -qr -X "$out/campofix-$version-win64.zip" "campofix-$version")
echo "$out/campofix-$version-win64.zip"
