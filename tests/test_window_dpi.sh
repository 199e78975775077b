#!/usr/bin/env bash
# The window's files do not depend on the display's scaling, and are inkcast-export.exe's
# and the Linux build's: the window's job (inkcast_window_job.exe) writes a list's bitmaps
# at Wine's default 96 pixels per inch and again with the system set to 144, and
# inkcast-export.exe writes the same list in the same face and size, and so does the Linux
# build's inkcast-export where it is given (its fonts.conf beside it, else "-"); the
# folders must hold the same files, byte for byte. These characters at this size are drawn
# alike by Wine's GDI and the Linux build. The setting is the prefix's, so this test runs
# alone, and puts it back.
# Usage: test_window_dpi.sh JOB_EXE DPI_EXE EXPORT_EXE LINUX_EXPORT|- FONTS_CONF|- WINE_COMMAND...
set -euo pipefail
job=$1 dpi=$2 export=$3 linux=$4 fonts=$5
shift 5
wine=("$@")
scratch=$(mktemp -d)
desktop='HKCU\Control Panel\Desktop'
restore() {
  "${wine[@]}" reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap restore EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Kana, kanji, a capital and a full-width letter, one a line, in Shift-JIS.
printf 'あ\nか\n漢\n字\nA\nｇ\n' | iconv -f UTF-8 -t CP932 >"$scratch/list.txt"

run_job() {
  local out=$1 printed
  printed=$("${wine[@]}" "$job" "$scratch/list.txt" "$scratch/$out" IPAGothic 12 | tr -d '\r')
  case "$printed" in
    *処理が完了しました*) ;;
    *) fail "the job at $out did not end with its closing message: $printed" ;;
  esac
}

[ "$("${wine[@]}" "$dpi" | tr -d '\r')" = 96 ] || fail "the prefix is not at 96 pixels per inch to begin with"
run_job dpi96
"${wine[@]}" reg add "$desktop" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
now=$("${wine[@]}" "$dpi" | tr -d '\r')
[ "$now" = 144 ] || fail "the system did not take 144 pixels per inch (it says $now)"
run_job dpi144
"${wine[@]}" reg delete "$desktop" /v LogPixels /f >/dev/null
"${wine[@]}" "$export" -q -f IPAGothic --pixels 12 -o "$scratch/export" "$scratch/list.txt" || fail "inkcast-export.exe failed"

count=$(find "$scratch/dpi96" -name '*.bmp' | wc -l)
[ "$count" -eq 6 ] || fail "the job wrote $count bitmaps of 6: $(ls "$scratch/dpi96")"
diff -r "$scratch/dpi96" "$scratch/dpi144" >/dev/null || fail "the files at 144 pixels per inch differ: $(diff -rq "$scratch/dpi96" "$scratch/dpi144")"
diff -r "$scratch/dpi96" "$scratch/export" >/dev/null || fail "inkcast-export.exe's files differ: $(diff -rq "$scratch/dpi96" "$scratch/export")"
if [ "$linux" != - ]; then
  FONTCONFIG_FILE=$fonts "$linux" -q -f IPAGothic --pixels 12 -o "$scratch/linux" "$scratch/list.txt" || fail "the Linux build's inkcast-export failed"
  diff -r "$scratch/dpi96" "$scratch/linux" >/dev/null || fail "the Linux build's files differ: $(diff -rq "$scratch/dpi96" "$scratch/linux")"
else
  echo "SKIPPED: the comparison with the Linux build's files, which needs INKCAST_HOST_TESTS"
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "the window's $count bitmaps are the same at 96 and 144 pixels per inch, and inkcast-export.exe's (and the Linux build's where given)"
