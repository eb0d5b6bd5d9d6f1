#!/usr/bin/env bash
# Debian's archive as this machine's apt configuration names it, said once,
# so that a machine behind a mirror or a proxy fetches from its own and no
# script names a host.
#
# Sourced (source scripts/debian-archive.sh):
#   debian_archive SUITE   prints the first archive (its URI) that an
#                          enabled "deb" source of apt serves SUITE from,
#                          such as bookworm or bookworm-security; fails
#                          with a message when none does
# Run:
#   scripts/debian-archive.sh SUITE
#
# Read: /etc/apt/sources.list and /etc/apt/sources.list.d/, both the
# one-line form (*.list) and the deb822 form (*.sources, Enabled: no
# skipped). A suite apt has no source for (bookworm-backports, say) is
# served by the archive of its release: ask for that one.

_debian_archive_sources() {
  local d=/etc/apt
  [[ -f "$d/sources.list" ]] && printf '%s\n' "$d/sources.list"
  find "$d/sources.list.d" -maxdepth 1 -type f \( -name '*.list' -o -name '*.sources' \) 2>/dev/null | sort
}

# "URI SUITE" for every enabled deb source in FILE.
_debian_archive_pairs() {
  case "$1" in
    *.sources)
      # deb822: stanzas apart by blank lines; a field's value may go on in
      # lines that begin with a blank.
      awk '
        function flush(   n, i, j, uris, suites, u, s) {
          if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no") {
            n = split(urilist, u, /[ \t]+/); m = split(suitelist, s, /[ \t]+/)
            for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
              if (u[i] != "" && s[j] != "") print u[i], s[j]
          }
          types = urilist = suitelist = ""; enabled = "yes"; field = ""
        }
        BEGIN { enabled = "yes" }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { value = $0; sub(/^[ \t]+/, "", value)
                   if (field == "types") types = types " " value
                   else if (field == "uris") urilist = urilist " " value
                   else if (field == "suites") suitelist = suitelist " " value
                   next }
        { field = tolower($0); sub(/:.*/, "", field)
          value = $0; sub(/^[^:]*:[ \t]*/, "", value)
          if (field == "types") types = value
          else if (field == "uris") urilist = value
          else if (field == "suites") suitelist = value
          else if (field == "enabled") enabled = value }
        END { flush() }' "$1"
      ;;
    *)
      # deb [OPTIONS] URI SUITE COMPONENT...
      awk '$1 == "deb" { i = 2
                         if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                         if (i + 1 <= NF) print $i, $(i + 1) }' "$1"
      ;;
  esac
}

debian_archive() {
  local suite="$1" file uri
  while read -r file; do
    uri="$(_debian_archive_pairs "$file" | awk -v s="$suite" '$2 == s { print $1; exit }')"
    if [[ -n "$uri" ]]; then
      printf '%s\n' "${uri%/}"
      return 0
    fi
  done < <(_debian_archive_sources)
  echo "debian-archive: apt has no source for $suite (see /etc/apt/sources.list and /etc/apt/sources.list.d/)" >&2
  return 1
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -euo pipefail
  (($# == 1)) || { echo "usage: scripts/debian-archive.sh SUITE" >&2; exit 2; }
  debian_archive "$1"
fi
