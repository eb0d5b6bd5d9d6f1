#!/usr/bin/env bash
# What the test command needs of the checkout it runs in, said once, with
# the reason when it is missing.
#
# Sourced (source scripts/checkout.sh):
#   checkout_refusal ROOT STAGE...   prints why the checkout ROOT cannot run
#                                    those stages of scripts/test.sh and
#                                    returns 1; returns 0 when it can
# Run:
#   scripts/checkout.sh ROOT STAGE...   the same; exit code 1 when refused
#
# What each stage needs:
#   win64, win32   no folder at or above ROOT that every user may write.
#                  Wine takes every run for an administrator's (an elevated
#                  token) and gives such a folder Everyone's change right,
#                  the sticky bit unseen: the programs would rightly refuse
#                  to load their library from under it, /tmp for one.
#   linux          when run as root: a checkout that another user can
#                  reach. Some tests run programs as the user nobody (uid
#                  65534) from the build's folders in the checkout
#                  (build/linux/test-tmp), which fail with "Permission
#                  denied" otherwise. Asked as nobody: search on every
#                  folder from / down to ROOT and on the build's folders
#                  that are there; read (and search, for a folder) on the
#                  tree; and a umask that leaves others read and search on
#                  what the build and the tests make. A run that is not
#                  root runs those programs as its own user and needs none
#                  of it.
#   fuzz, scripts  nothing.

# The account the tests run programs as.
checkout_other_uid=65534

# ROOT, then each folder above it up to /.
_checkout_and_above() {
  local d="$1"
  printf '%s\n' "$d"
  while [[ "$d" != / ]]; do
    d="$(dirname "$d")"
    printf '%s\n' "$d"
  done
}

# COMMAND... run as the other account, without any group.
_checkout_as_other() {
  setpriv --reuid="$checkout_other_uid" --regid="$checkout_other_uid" --clear-groups -- "$@"
}

# ROOT: a folder at or above it that every user may write, if any.
_checkout_writable_by_all() {
  local d
  while read -r d; do
    if [[ -n "$(find "$d" -maxdepth 0 -perm -o+w)" ]]; then
      echo "$d may be written by every user; under wine the programs, run as an administrator," \
        "refuse what lies below it. Clone the project into a folder that only its owner may write."
      return 0
    fi
  done < <(_checkout_and_above "$1")
}

# ROOT: what the other account cannot reach, if anything: the first folder
# from / down that it cannot search, then the build's folders, then the
# first file or folder of the tree (the build and .git left out) that it
# cannot read, then the umask.
_checkout_unreachable() {
  local root="$1" d mask why=
  local because="some tests run programs as the user nobody (uid $checkout_other_uid) from this checkout, \
and fail with \"Permission denied\" otherwise"
  while read -r d; do
    if ! _checkout_as_other test -x "$d"; then
      why="$d cannot be searched by other users ($(stat -c '%A %U' "$d")); $because. Clone the project where \
every user may reach it, or give other users search on it (chmod o+x)."
      break
    fi
  done < <(_checkout_and_above "$root" | tac)
  if [[ -z "$why" ]]; then
    for d in "$root/build" "$root/build/linux" "$root/build/linux/test-tmp"; do
      [[ -d "$d" ]] || continue
      if ! _checkout_as_other test -x "$d"; then
        why="$d cannot be searched by other users ($(stat -c '%A %U' "$d")); $because. Give other users \
search on it (chmod o+x), or remove the build."
        break
      fi
    done
  fi
  if [[ -z "$why" ]]; then
    d="$(_checkout_as_other find "$root" \( -path "$root/build" -o -path "$root/.git" \) -prune -o \
           \( ! -readable -o -type d ! -executable \) -print -quit 2>/dev/null || true)"
    if [[ -n "$d" ]]; then
      why="$d cannot be read by other users ($(stat -c '%A %U' "$d")); $because. Give other users \
read on the checkout (chmod -R o+rX)."
    fi
  fi
  if [[ -z "$why" ]]; then
    mask="$(umask)"
    if (((8#$mask & 8#005) != 0)); then
      why="the umask $mask keeps other users from the folders and files the build and the tests make; \
$because. Run it with umask 022."
    fi
  fi
  [[ -z "$why" ]] || printf '%s\n' "$why"
}

checkout_refusal() {
  local root="$1" why=
  shift
  if [[ " $* " == *" win64 "* || " $* " == *" win32 "* ]]; then
    why="$(_checkout_writable_by_all "$root")"
  fi
  if [[ -z "$why" && " $* " == *" linux "* ]] && ((EUID == 0)); then
    why="$(_checkout_unreachable "$root")"
  fi
  [[ -z "$why" ]] && return 0
  printf '%s\n' "$why"
  return 1
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -euo pipefail
  (($# >= 1)) || { echo "usage: scripts/checkout.sh ROOT STAGE..." >&2; exit 2; }
  checkout_refusal "$@"
fi
