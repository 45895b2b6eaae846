#!/usr/bin/env bash
# The Windows release's zip, as a Windows operator unpacks it: the program, LEIAME.txt in
# Portuguese, the licence and both manual pages as text, all with Windows line ends and a
# byte order mark, and nothing for a contributor (no README, no build steps); the program
# in it runs under wine.
set -euo pipefail

exe=${CAMPOFIX_EXE:?}
source_dir=${CAMPOFIX_SOURCE_DIR:?}
version=$(sed -nE 's/^project\(campofix VERSION ([0-9.]+) .*/\1/p' "$source_dir/CMakeLists.txt")
zip=$(dirname "$(dirname "$exe")")/campofix-$version-win64.zip
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[[ -f $zip ]] || fail "no zip $zip"
unzip -q "$zip" -d "$tmp"
dir=$tmp/campofix-$version
listed=$(cd "$dir" && ls | sort | tr '\n' ' ')
[[ $listed == "LEIAME.txt LICENSE.txt campofix.exe campofix.pt_BR.txt campofix.txt " ]] ||
  fail "the zip holds: $listed"
for text in LEIAME.txt LICENSE.txt campofix.txt campofix.pt_BR.txt; do
  [[ $(head -c 3 "$dir/$text" | od -An -tx1 | tr -d ' ') == efbbbf ]] || fail "$text has no byte order mark"
  ! grep -qv $'\r$' "$dir/$text" || fail "$text has a line without a Windows line end"
  ! grep -qiE 'make (test|windows)|cmake|ctest' "$dir/$text" || fail "$text tells how to build"
done
# The licence whole, as the MIT terms want it with every copy.
diff <(tail -c +4 "$dir/LICENSE.txt" | tr -d '\r') "$source_dir/LICENSE" >/dev/null ||
  fail "LICENSE.txt is not the licence"
leiame=$(tr -d '\r' <"$dir/LEIAME.txt")
for said in "campofix $version para Windows" "pasta que contém as pastas firma1" "duplo clique" \
  "converte.txt" "divergencias.csv" "firmaN\\ok\\" "--restore --first 3 --last 3" ".refeita" \
  "LICENSE.txt" "campofix.pt_BR.txt"; do
  grep -qF -- "$said" <<<"$leiame" || fail "LEIAME.txt does not say: $said"
done
grep -qF "DESCRIÇÃO" "$dir/campofix.pt_BR.txt" || fail "campofix.pt_BR.txt is not the Portuguese page"
grep -qF "DESCRIPTION" "$dir/campofix.txt" || fail "campofix.txt is not the English page"
! grep -qP '\x08' "$dir/campofix.txt" "$dir/campofix.pt_BR.txt" || fail "a manual keeps its overstrikes"
[[ $(wine "$dir/campofix.exe" --version </dev/null) == "campofix $version" ]] ||
  fail "the program in the zip: $(wine "$dir/campofix.exe" --version </dev/null 2>&1)"
echo "zip_test: ok"
