#!/usr/bin/env bash
# Makes the Debian package from a build tree with CPack, as scripts/package does from its
# Release tree, unpacks it into a scratch folder and checks its control fields, its files
# and the version that the unpacked inkcast-export prints; then, where they are installed
# (scripts/setup installs them), has lintian find no error in the package and
# desktop-file-validate nothing to say of its menu entry.
# Usage: test_package.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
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
deb="$scratch/inkcast_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  echo "FAIL: CPack made no $(basename "$deb"):" >&2
  ls "$scratch" >&2
  exit 1
fi

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = inkcast ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
depends=$(field Depends)
for dep in fonts-ipafont-gothic fonts-ipafont-mincho libc6 libfreetype6 libfontconfig1 libharfbuzz0b libpng16-16 libstb0 \
  libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -qE "(^|, )$dep( \(|,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
[ "$(field Recommends)" = qt6-translations-l10n ] || fail "Recommends: $(field Recommends)"

# Contents: exactly these files.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
expected="usr/bin/inkcast
usr/bin/inkcast-export
usr/share/applications/inkcast.desktop
usr/share/doc/inkcast/changelog.gz
usr/share/doc/inkcast/copyright
usr/share/icons/hicolor/16x16/apps/inkcast.png
usr/share/icons/hicolor/32x32/apps/inkcast.png
usr/share/man/man1/inkcast-export.1.gz
usr/share/man/man1/inkcast.1.gz"
files=$(cd "$root" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "files in the package differ:
$(diff <(echo "$expected") <(echo "$files") || true)"
for program in inkcast inkcast-export; do
  [ -x "$root/usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
done
cmp -s "$source/LICENSE" "$root/usr/share/doc/inkcast/copyright" || fail "the copyright file is not LICENSE"
entry=$(zcat "$root/usr/share/doc/inkcast/changelog.gz" | head -n 1)
[ "$entry" = "inkcast ($version) unstable; urgency=medium" ] || fail "the changelog begins: $entry"

# The manual pages: inkcast-export's names every long option of the program's help.
page=$(zcat "$root/usr/share/man/man1/inkcast-export.1.gz" | sed 's/\\-/-/g')
for option in $("$root/usr/bin/inkcast-export" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$option" <<<"$page" || fail "inkcast-export(1) lacks $option"
done
zcat "$root/usr/share/man/man1/inkcast.1.gz" | grep -qF "Inkcast $version" ||
  fail "inkcast(1) does not carry version $version"

# The unpacked program runs and tells the project's version.
printed=$("$root/usr/bin/inkcast-export" --version) || fail "inkcast-export --version failed"
[ "$printed" = "inkcast-export $version" ] || fail "inkcast-export --version printed: $printed"

# Debian's checks of a package and of a menu entry.
if command -v lintian >/dev/null; then
  report=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian finds errors in the package:
$report"
else
  echo "lintian is not installed: the package was not checked by it"
fi
if command -v desktop-file-validate >/dev/null; then
  said=$(desktop-file-validate "$root/usr/share/applications/inkcast.desktop" 2>&1) && [ -z "$said" ] ||
    fail "desktop-file-validate on the menu entry: $said"
else
  echo "desktop-file-validate is not installed: the menu entry was not checked by it"
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "$(basename "$deb"): control fields, files and version as expected"
