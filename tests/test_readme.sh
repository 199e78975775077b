#!/usr/bin/env bash
# README.md's examples of what inkcast-export prints and writes are what it prints and
# writes. Usage: test_readme.sh CHECK README INKCAST_EXPORT, where CHECK is
#   help    the fenced block right after the line "### `inkcast-export --help`" is the
#           output of inkcast-export --help;
#   c-file  the command of the sh block right before README's first C block, run in a
#           scratch folder, writes a C file that holds the block's lines as they stand,
#           one after the other but where a line "…" stands for lines left out (the
#           comments that README adds at the ends of lines aside); each row picture
#           among those comments shows the bits of its line's bytes; and the bytes that
#           the text after the block gives for the same glyph with --c-layout columns
#           are those that the command writes with it.
set -euo pipefail
check=$1 readme=$2 program=$3

# The lines of the fenced block that the line number `start` opens.
block_at() {
  awk -v start="$1" 'NR == start { inside = 1; next } inside && /^```/ { exit } inside { print }' "$readme"
}

check_help() {
  local heading='### `inkcast-export --help`'
  local block help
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
}

# Without the comments that README adds at the ends of lines: three spaces or more, then
# /* ... */.
strip_comments() { sed -E 's|   +/\*.*\*/$||'; }

# The bytes of the C array `name` in the C file on standard input, one a line.
array_bytes() {
  awk -v name="$1" 'index($0, " " name "[]") { inside = 1; next } inside && /^};/ { exit } inside' |
    grep -oE '0x[0-9A-F]{2}'
}

check_c_file() {
  local c_start sh_start command failures=0
  c_start=$(grep -n '^```c$' "$readme" | head -n 1 | cut -d: -f1)
  sh_start=$(awk -v before="$c_start" 'NR < before && /^```sh$/ { last = NR } END { print last }' "$readme")
  command=$(block_at "$sh_start")
  if [ -z "$c_start" ] || [ -z "$command" ] || [ "${command%% *}" != inkcast-export ] || [ "$(wc -l <<<"$command")" -ne 1 ]; then
    echo "FAIL: $readme has no C block right after a sh block of one inkcast-export command" >&2
    exit 1
  fi
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  local args=${command#inkcast-export }
  mkdir "$scratch/rows" "$scratch/columns"
  (cd "$scratch/rows" && eval "\"\$program\" -q $args") || { echo "FAIL: the command failed: $command" >&2; exit 1; }
  (cd "$scratch/columns" && eval "\"\$program\" -q $args --c-layout columns") ||
    { echo "FAIL: the command failed with --c-layout columns: $command" >&2; exit 1; }
  local written
  written=$(cd "$scratch/rows" && find . -name '*.h' | head -n 1)
  if [ -z "$written" ]; then
    echo "FAIL: the command wrote no C file: $command" >&2
    exit 1
  fi

  # README's lines are the file's: the first, and each after a "…", found further on; every
  # other right after the line before it.
  block_at "$c_start" >"$scratch/block"
  strip_comments <"$scratch/block" >"$scratch/shown"
  strip_comments <"$scratch/rows/$written" >"$scratch/file"
  local missing
  missing=$(awk 'NR == FNR { file[++n] = $0; next }
    $0 ~ /^ *…$/ { search = 1; next }
    FNR == 1 || search {
      while (at < n && file[at + 1] != $0) ++at
      search = 0
    }
    at == n || file[at + 1] != $0 { print; exit }
    { ++at }' "$scratch/file" "$scratch/shown")
  if [ -n "$missing" ]; then
    echo "FAIL: the C block of $readme is not what \"$command\" writes in $written: from this line on," >&2
    echo "$missing" >&2
    failures=$((failures + 1))
  fi

  # Each row picture: '#' where a bit of the line's bytes is 1, from the most significant.
  local wrong
  wrong=$(awk '
    match($0, /\/\* [.#]+ \*\/$/) {
      picture = substr($0, RSTART + 3, RLENGTH - 6)
      bits = ""
      rest = $0
      while (match(rest, /0x[0-9A-F][0-9A-F]/)) {
        value = 16 * (index("0123456789ABCDEF", substr(rest, RSTART + 2, 1)) - 1) + index("0123456789ABCDEF", substr(rest, RSTART + 3, 1)) - 1
        for (bit = 128; bit >= 1; bit /= 2) {
          bits = bits (int(value / bit) % 2 ? "#" : ".")
        }
        rest = substr(rest, RSTART + RLENGTH)
      }
      if (substr(bits, 1, length(picture)) != picture)
        print
    }' "$scratch/block")
  if [ -n "$wrong" ]; then
    echo "FAIL: row pictures in the C block of $readme that are not their bytes:" >&2
    echo "$wrong" >&2
    failures=$((failures + 1))
  fi

  # The column layout's bytes of the glyph, as the text after the block gives them.
  local glyph told written_columns
  glyph=$(grep -oE 'static const uint8_t [A-Za-z0-9_]+\[\]' "$scratch/block" | head -n 1 | sed -E 's/.* ([A-Za-z0-9_]+)\[\]/\1/')
  told=$(awk -v start="$c_start" 'NR > start && /^```/ { count++; next } NR > start && count == 1 { print } count == 2 { exit }' "$readme" |
    grep -oE '`0x[0-9A-F]{2}(, 0x[0-9A-F]{2})*,?`' | grep -oE '0x[0-9A-F]{2}' || true)
  written_columns=$(array_bytes "$glyph" <"$scratch/columns/$written")
  if [ -z "$glyph" ] || [ -z "$told" ] || [ "$told" != "$written_columns" ]; then
    echo "FAIL: the bytes $readme gives for ${glyph:-the glyph} with --c-layout columns are not those written:" >&2
    echo "README: $(echo $told)" >&2
    echo "written: $(echo $written_columns)" >&2
    failures=$((failures + 1))
  fi
  [ "$failures" -eq 0 ] || exit 1
}

case $check in
help) check_help ;;
c-file) check_c_file ;;
*)
  echo "test_readme.sh: unknown check \"$check\"; it is help or c-file" >&2
  exit 2
  ;;
esac
