#!/usr/bin/env bash
# Writes the package's changelog, gzip-compressed as Debian keeps it, from the commit
# history: one entry in the Debian changelog format for VERSION, an item for each commit's
# subject, newest first, wrapped at 80 columns, signed by MAINTAINER with the date of the
# latest commit, so that one history always gives the same bytes. A tree that is not a Git
# checkout has no history to tell: its entry says only which version it is.
# Usage: changelog.sh SOURCE_DIR OUTPUT VERSION MAINTAINER
set -euo pipefail
source=$1 output=$2 version=$3 maintainer=$4

if subjects=$(git -C "$source" log --format=%s 2>/dev/null) && [ -n "$subjects" ]; then
  date=$(git -C "$source" log -1 --format=%aD)
else
  subjects="Inkcast $version, built from a tree without its commit history."
  date=$(LC_ALL=C date -R)
fi

{
  echo "inkcast ($version) unstable; urgency=medium"
  echo
  awk '{
    n = split($0, words, " ")
    line = "  *"
    for (i = 1; i <= n; ++i) {
      if (line != "  *" && line != "   " && length(line) + 1 + length(words[i]) > 80) {
        print line
        line = "   "
      }
      line = line " " words[i]
    }
    print line
  }' <<<"$subjects"
  echo
  echo " -- $maintainer  $date"
} | gzip -9 -n >"$output.new"
mv "$output.new" "$output"
