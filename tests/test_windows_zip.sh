#!/usr/bin/env bash
# Makes the Windows release zip from a build tree with CPack, as scripts/package --windows
# does from its Release tree, unpacks it into a scratch folder and checks its files, the
# line ends of its text files, that its two programs are stripped and ask for no DLL
# beyond Windows' own, and the version that the unpacked inkcast-export.exe prints under
# Wine.
# Usage: test_windows_zip.sh BUILD_DIR SOURCE_DIR VERSION OBJDUMP WINE_COMMAND...
set -euo pipefail
build=$1 source=$2 version=$3 objdump=$4
shift 4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  exit 1
fi
name="inkcast-$version-win64"
zip="$scratch/$name.zip"
if [ ! -f "$zip" ]; then
  echo "FAIL: CPack made no $name.zip:" >&2
  ls "$scratch" >&2
  exit 1
fi

# Contents: one folder named as the zip, holding exactly these files.
expected="$name/Inkcast.exe
$name/LICENSE.txt
$name/README.txt
$name/inkcast-export.exe"
files=$(cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "files in the zip differ:
$(diff <(echo "$expected") <(echo "$files") || true)"
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")
folder="$scratch/unpacked/$name"

# The text files: CRLF at the end of every line, ASCII alone (so that any code page,
# cmd's type among them, reads them) with no byte-order mark; the README tells the
# version, the licence is the project's.
for text in README.txt LICENSE.txt; do
  file="$folder/$text"
  [ -s "$file" ] || { fail "$text is missing or empty"; continue; }
  if grep -qv $'\r$' "$file" || [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
    fail "$text has a line that does not end in CRLF"
  fi
  beyond=$(LC_ALL=C grep -n -m 1 '[^[:print:][:space:]]' "$file") && fail "$text holds a byte beyond ASCII: $beyond"
done
first=$(head -n 1 "$folder/README.txt" | tr -d '\r')
[ "$first" = "Inkcast $version for 64-bit Windows" ] || fail "README.txt begins: $first"
tr -d '\r' <"$folder/LICENSE.txt" | cmp -s - "$source/LICENSE" || fail "LICENSE.txt is not LICENSE"

# The programs: 64-bit Windows executables, stripped, that ask only for DLLs every
# Windows has (the C++ run-time, libgcc, winpthread and zlib are linked in).
for program in Inkcast.exe inkcast-export.exe; do
  exe="$folder/$program"
  kind=$(file -b "$exe")
  [[ "$kind" == *"PE32+ executable"*"x86-64"* ]] || fail "$program is: $kind"
  ! "$objdump" -h "$exe" | grep -q '\.debug_' || fail "$program is not stripped"
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | LC_ALL=C sort -u)
  [ -n "$dlls" ] || fail "objdump lists no DLL that $program imports"
  for dll in $dlls; do
    case "$dll" in
      kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
        comctl32.dll | comdlg32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | ws2_32.dll | bcrypt.dll | \
        shlwapi.dll | version.dll) ;;
      *) fail "$program needs $dll, which Windows does not have" ;;
    esac
  done
done
exe="$folder/inkcast-export.exe"

# The unpacked program runs and tells the project's version.
printed=$("$@" "$exe" --version | tr -d '\r') || fail "inkcast-export.exe --version failed"
[ "$printed" = "inkcast-export $version" ] || fail "inkcast-export.exe --version printed: $printed"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "$name.zip: files, line ends, imports and version as expected"
