#!/usr/bin/env bash
# README.md shows inkcast-export's help as the program prints it: the fenced block right
# after the line "### `inkcast-export --help`" must be the output of inkcast-export --help.
# Usage: test_readme.sh README INKCAST_EXPORT
set -euo pipefail
readme=$1 program=$2
heading='### `inkcast-export --help`'

block=$(awk -v heading="$heading" '
  $0 == heading { found = 1; next }
  found && /^```/ { if (inside) exit; inside = 1; next }
  inside { print }
' "$readme")
if [ -z "$block" ]; then
  echo "FAIL: $readme has no fenced block after the line: $heading" >&2
  exit 1
fi
help=$("$program" --help)
if [ "$block" != "$help" ]; then
  echo "FAIL: the block after \"$heading\" in $readme is not what inkcast-export --help prints;" >&2
  echo "put the program's help there (- README, + the program):" >&2
  diff -u <(echo "$block") <(echo "$help") | tail -n +3 >&2
  exit 1
fi
