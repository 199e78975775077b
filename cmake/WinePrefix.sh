#!/bin/sh
# Makes the Wine prefix the Windows tests run in ($WINEPREFIX, set by wine-env), once:
# the locales Wine runs in (in $LOCPATH, made by localedef from Debian's locale sources),
# Wine's own files, the IPA fonts in its Fonts folder, and the default face's name
# "ＭＳ Ｐゴシック" substituted by IPAPGothic. Runs under a lock, so that test programs
# started together make it once; the mark file says it is whole.
set -eu
: "${WINEPREFIX:?run through wine-env}"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
[ -f "$WINEPREFIX/inkcast-prefix-ready" ] && exit 0

rm -rf "$WINEPREFIX" "$LOCPATH"
mkdir -p "$LOCPATH"
for locale in ja_JP en_US; do
  localedef -i "$locale" -f UTF-8 "$LOCPATH/$locale.UTF-8" >/dev/null 2>&1 || [ -f "$LOCPATH/$locale.UTF-8/LC_CTYPE" ]
done
wine wineboot --init >/dev/null 2>&1
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for face in /usr/share/fonts/opentype/ipafont-gothic/*.ttf /usr/share/fonts/opentype/ipafont-mincho/*.ttf; do
  [ -f "$face" ] && ln -sf "$face" "$fonts/"
done
# regedit reads a .reg file in UTF-16 with its byte-order mark.
reg="$WINEPREFIX/inkcast-fonts.reg"
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]' \
  '"ＭＳ Ｐゴシック"="IPAPGothic"' '' | iconv -f UTF-8 -t UTF-16 >"$reg"
wine regedit /S "$reg" >/dev/null 2>&1
wineserver -w
touch "$WINEPREFIX/inkcast-prefix-ready"
