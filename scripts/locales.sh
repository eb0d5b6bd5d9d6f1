#!/usr/bin/env bash
# Makes the two Unix locales the wine test runs use, from the sources in
# Debian's locales package (no download), into build/locales:
#   en_US.UTF-8   a western Windows: ANSI code page 1252, OEM 437
#   sk_SK.UTF-8   a Slovak Windows: ANSI code page 1250, OEM 852
# Use them with LOCPATH=build/locales; wine takes its code pages from the
# process's LC_CTYPE.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build/locales"
mkdir -p "$dir"
for locale in en_US sk_SK; do
  [[ -f "$dir/$locale.UTF-8/LC_CTYPE" ]] || localedef -i "$locale" -f UTF-8 "$dir/$locale.UTF-8"
done
