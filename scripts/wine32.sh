#!/usr/bin/env bash
# The 32-bit wine for the i686 build (what ships), said once: its set-up,
# its start and stop, and how a program runs in it. Beside scripts/wine.sh,
# whose settings and session it reuses.
#
# This kernel runs no 32-bit code, so the i686 programs run in an amd64
# Debian 12 chroot, build/wine32-chroot, made once from Debian's archive and
# kept: Debian's multiarch wine 8.0 (wine64 and wine32, i386 packages inside
# the chroot only), whose 64-bit half (wine64, wineserver64, apt) runs
# natively and whose 32-bit loader and programs run through qemu-i386 from
# qemu-user 10 of bookworm-backports (bookworm's 7.2 takes minutes to start
# one program), registered with binfmt_misc (flags F: the interpreter is
# opened when registered; P: argv[0] kept). Nothing i386 goes onto the host.
#
# The chroot's mounts (/proc, /sys read-only, /dev, /dev/pts, a /dev/shm of
# its own, and this checkout at its own path, so that build paths hold
# inside) live in a mount namespace of their own, held by one process while
# the chroot is entered. The host never sees them: no removal of build/ can
# reach the host's /dev or this checkout through them, and the kernel drops
# them with the namespace's last process. Leaving still stops every process
# left in it, removes the binfmt_misc entry (one per checkout, registered
# through a binfmt_misc mounted in that namespace), unmounts last first, and
# ends the holder.
#
# Sourced (source scripts/wine32.sh; it sources scripts/wine.sh, and
# chooses no wine: a caller that runs programs in the chroot calls
# wine_select 32, after which wine.sh's functions and the caller's
# "${wine[@]}" run them there, by the program's architecture):
#   wine32_setup              makes the chroot when it is missing or stale
#   wine32_enter              mounts, registers and holds; reuses the live
#                             hold of a caller, clears a stale one
#   wine32_leave              undoes what this shell's wine32_enter did
#   wine32_session_start [SCREEN] / wine32_session_stop
#                             entered, plus wine.sh's display and server
#                             (after wine_select 32)
#   wine32_remove             removes the chroot; refuses while anything
#                             under it is mounted or it is entered
# Run:
#   scripts/wine32.sh setup | remove
#   scripts/wine32.sh session COMMAND ...   COMMAND in a session (display,
#       server, WINEPREFIX build/wine32); everything is undone at its end,
#       also when it fails or is interrupted
#   scripts/wine32.sh run PROGRAM ...       a Windows program in an entered
#       chroot (the win32 build's emulator); paths must lie in this checkout
#   scripts/wine32.sh server ARGS ...       wineserver64 in the entered chroot

_wine32_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
_wine32_root="$(dirname "$_wine32_here")"
source "$_wine32_here/wine.sh"
source "$_wine32_here/debian-archive.sh"
source "$_wine32_here/wait-until.sh"

wine32_chroot="$_wine32_root/build/wine32-chroot"
# The holder's pid and the pid of the script that entered, while entered.
_wine32_hold_file="$_wine32_root/build/wine32-chroot.hold"
# One binfmt_misc entry per checkout; two checkouts may run at once.
_wine32_binfmt="zorv-i386-$(printf '%s' "$_wine32_root" | cksum | cut -d' ' -f1)"
# Seconds that unshare may take to make the holder's mount namespace.
wine32_namespace_seconds=2
# Seconds that the processes left in the chroot, and then the holder, may
# take to end once told to.
wine32_stop_seconds=5
# What the chroot holds. A change here makes wine32_setup build it anew.
_wine32_packages=(wine wine32 wine64 fonts-wine)
_wine32_x_libraries=(libxcomposite1 libxcursor1 libxfixes3 libxi6 libxinerama1 libxrandr2 libxrender1 libxxf86vm1)
_wine32_recipe="bookworm minbase amd64+i386; ${_wine32_packages[*]}; ${_wine32_x_libraries[*]} (amd64, i386); qemu-user bookworm-backports 10"

_wine32_say() { echo "wine32: $*" >&2; }

# Mount points at or under the chroot in a mountinfo file, in mount order
# (octal escapes such as \040 decoded).
_wine32_mounts_in() {
  local point
  [[ -r "$1" ]] || return 0
  while read -r _ _ _ _ point _; do
    point="$(printf '%b' "$point")"
    if [[ "$point" == "$wine32_chroot" || "$point" == "$wine32_chroot/"* ]]; then
      printf '%s\n' "$point"
    fi
  done <"$1"
}

# The live holder's pid, when the chroot is entered: its owner still runs.
# A hold whose holder or owner is gone is stale.
_wine32_live_holder() {
  local holder owner
  [[ -f "$_wine32_hold_file" ]] || return 1
  read -r holder owner <"$_wine32_hold_file" || return 1
  [[ "$holder" =~ ^[0-9]+$ && "$owner" =~ ^[0-9]+$ ]] || return 1
  kill -0 "$holder" 2>/dev/null && kill -0 "$owner" 2>/dev/null || return 1
  [[ "$(readlink "/proc/$holder/ns/mnt")" != "$(readlink /proc/self/ns/mnt)" ]] || return 1
  printf '%s\n' "$holder"
}

# Removes the chroot (and its hold file). Never while anything under it is
# mounted here, nor while it is entered.
wine32_remove() {
  local mounted holder
  mounted="$(_wine32_mounts_in /proc/self/mountinfo)"
  if [[ -n "$mounted" ]]; then
    _wine32_say "not removing $wine32_chroot: mounted here:"$'\n'"$mounted"
    return 1
  fi
  if holder="$(_wine32_live_holder)"; then
    _wine32_say "not removing $wine32_chroot: entered (holder $holder)"
    return 1
  fi
  if [[ -f "$_wine32_hold_file" ]]; then
    _wine32_clear_stale || return 1
  fi
  [[ -e "$wine32_chroot" ]] || return 0
  _wine32_say "removing $wine32_chroot"
  rm -rf --one-file-system -- "$wine32_chroot"
}

# Builds the chroot when it is missing or made by another recipe.
wine32_setup() {
  if [[ -f "$wine32_chroot/.zorv-recipe" && "$(cat "$wine32_chroot/.zorv-recipe")" == "$_wine32_recipe" ]]; then
    return 0
  fi
  command -v debootstrap >/dev/null ||
    { _wine32_say "debootstrap is missing; run scripts/install-deps.sh --windows"; return 1; }
  if [[ -e "$wine32_chroot" ]]; then
    _wine32_say "$wine32_chroot is unfinished or of another recipe; making it anew"
    wine32_remove || return 1
  fi
  mkdir -p "$(dirname "$wine32_chroot")"
  _wine32_say "making $wine32_chroot (debootstrap and apt from Debian's archive; a few minutes)"
  # Its mounts (debootstrap's own too) live and die with this namespace.
  unshare --mount --propagation private bash "$_wine32_here/wine32.sh" _build
}

# Inside a private mount namespace (see wine32_setup). The chroot's apt
# uses the archives this machine's apt names for bookworm and its security
# updates; backports come from the first.
_wine32_build() {
  set -euo pipefail
  local c="$wine32_chroot" archive security
  archive="$(debian_archive bookworm)"
  security="$(debian_archive bookworm-security)"
  # The namespace goes with this process; its mounts (debootstrap's and
  # ours) are undone first all the same.
  trap _wine32_build_unmount EXIT
  debootstrap --variant=minbase --arch=amd64 bookworm "$c" "$archive"
  _wine32_mount_system
  cat >"$c/etc/apt/sources.list" <<EOF
deb $archive bookworm main
deb $archive bookworm-updates main
deb $security bookworm-security main
EOF
  # Only qemu-user is taken from backports (their packages are never
  # chosen unless asked for).
  echo "deb $archive bookworm-backports main" >"$c/etc/apt/sources.list.d/bookworm-backports.list"
  # No service starts inside.
  printf '#!/bin/sh\nexit 101\n' >"$c/usr/sbin/policy-rc.d"
  chmod 755 "$c/usr/sbin/policy-rc.d"
  local i386_x=() lib
  for lib in "${_wine32_x_libraries[@]}"; do i386_x+=("$lib:i386"); done
  chroot "$c" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive /bin/sh -euc '
      dpkg --add-architecture i386
      apt-get update
      apt-get install -y --no-install-recommends "$@"
      apt-get install -y --no-install-recommends -t bookworm-backports qemu-user
      apt-get clean' sh "${_wine32_packages[@]}" "${_wine32_x_libraries[@]}" "${i386_x[@]}"
  local version
  version="$(chroot "$c" /usr/bin/qemu-i386 --version | head -n 1)"
  [[ "$version" =~ version\ 10\. ]] ||
    { _wine32_say "qemu-i386 is not 10.x: $version"; return 1; }
  [[ "$(chroot "$c" dpkg --print-foreign-architectures)" == i386 ]]
  # shellcheck disable=SC2016  # dpkg-query's format, not the shell's
  _wine32_say "$version; $(chroot "$c" dpkg-query -W -f='${Package}:${Architecture} ${Version}\n' wine32:i386 wine64)"
  printf '%s' "$_wine32_recipe" >"$c/.zorv-recipe"
}

# Undoes the mounts under the chroot in this namespace, last first.
_wine32_build_unmount() {
  local points i
  mapfile -t points < <(_wine32_mounts_in /proc/self/mountinfo)
  for ((i = ${#points[@]} - 1; i >= 0; i--)); do
    umount "${points[i]}" || umount -l "${points[i]}"
  done
}

_wine32_ns() { nsenter -t "$_wine32_holder" -m -- "$@"; }

# The system's mounts that the chroot's programs need, in this order:
# /proc, /sys read-only, /dev and /dev/pts; the same for building it and
# for entering it. RUN...: what runs mount (nothing: this namespace;
# _wine32_ns: the holder's).
_wine32_mount_system() {
  local c="$wine32_chroot"
  "$@" mount -t proc proc "$c/proc" &&
    "$@" mount -t sysfs -o ro sysfs "$c/sys" &&
    "$@" mount --bind /dev "$c/dev" &&
    "$@" mount --bind /dev/pts "$c/dev/pts"
}

# Stops what is left of a stale hold (a session whose owner died).
_wine32_clear_stale() {
  local holder owner
  read -r holder owner <"$_wine32_hold_file" 2>/dev/null || true
  if [[ "$holder" =~ ^[0-9]+$ ]] && kill -0 "$holder" 2>/dev/null &&
     [[ "$(readlink "/proc/$holder/ns/mnt")" != "$(readlink /proc/self/ns/mnt)" ]]; then
    _wine32_say "clearing a stale hold (holder $holder, owner $owner gone)"
    _wine32_holder="$holder"
    _wine32_release || return 1
  fi
  rm -f "$_wine32_hold_file"
}

# True when PID runs in a mount namespace other than NS (a link's text,
# mnt:[...]).
_wine32_unshared() { [[ "$(readlink "/proc/$1/ns/mnt" 2>/dev/null)" != "$2" ]]; }

# True when none of the PIDs runs any more.
_wine32_all_ended() {
  local p
  for p in "$@"; do
    ! kill -0 "$p" 2>/dev/null || return 1
  done
}

# The holder this shell uses, and whether this shell made it (and so
# leaves it); kept when this file is sourced again.
_wine32_holder="${_wine32_holder:-}"
_wine32_entered="${_wine32_entered:-0}"
wine32_enter() {
  local holder point self
  [[ -f "$wine32_chroot/.zorv-recipe" ]] ||
    { _wine32_say "$wine32_chroot is not made; run scripts/wine32.sh setup"; return 1; }
  if holder="$(_wine32_live_holder)"; then
    _wine32_holder="$holder"
    return 0
  fi
  [[ -f "$_wine32_hold_file" ]] && { _wine32_clear_stale || return 1; }
  [[ -z "$(_wine32_mounts_in /proc/self/mountinfo)" ]] ||
    { _wine32_say "something is mounted under $wine32_chroot here; not entering"; return 1; }
  # The holder ignores the terminal's interrupt (a background job of a
  # script), so an interrupted caller's trap still finds it.
  unshare --mount --propagation private sleep infinity </dev/null >/dev/null 2>&1 &
  _wine32_holder=$!
  self="$(readlink /proc/self/ns/mnt)"
  if ! wait_until "$wine32_namespace_seconds" _wine32_unshared "$_wine32_holder" "$self" ||
     ! kill -0 "$_wine32_holder" 2>/dev/null; then
    _wine32_say "could not make a mount namespace (unshare)"
    _wine32_holder=
    return 1
  fi
  _wine32_entered=1
  echo "$_wine32_holder $$" >"$_wine32_hold_file"
  local c="$wine32_chroot"
  mkdir -p "$c$_wine32_root"
  # shellcheck disable=SC2016  # the inner shells' $1
  { _wine32_mount_system _wine32_ns &&
    _wine32_ns mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$c/dev/shm" &&
    _wine32_ns mount --bind "$_wine32_root" "$c$_wine32_root" &&
    _wine32_ns sh -c '[ -e /proc/sys/fs/binfmt_misc/register ] ||
                        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' &&
    _wine32_ns sh -c 'printf "%s" "$1" >/proc/sys/fs/binfmt_misc/register' sh \
      ":$_wine32_binfmt:M::"'\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'":"'\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'":$c/usr/bin/qemu-i386:FP"
  } || { _wine32_say "entering $c failed"; wine32_leave; return 1; }
}

wine32_leave() {
  ((_wine32_entered)) || return 0
  _wine32_release
  local rc=$?
  _wine32_entered=0
  rm -f "$_wine32_hold_file"
  return "$rc"
}

# Undoes a hold: the processes left in its namespace, the binfmt_misc
# entry, the mounts (last first), the holder.
_wine32_release() {
  local ns p left=() points=() i rc=0
  ns="$(readlink "/proc/$_wine32_holder/ns/mnt")" || return 0
  for p in /proc/[0-9]*; do
    p="${p#/proc/}"
    [[ "$p" != "$_wine32_holder" && "$(readlink "/proc/$p/ns/mnt" 2>/dev/null)" == "$ns" ]] && left+=("$p")
  done
  if ((${#left[@]})); then
    _wine32_say "stopping what is left in the chroot: $(for p in "${left[@]}"; do printf '%s(%s) ' "$(cat "/proc/$p/comm" 2>/dev/null)" "$p"; done)"
    kill "${left[@]}" 2>/dev/null || true
    wait_until "$wine32_stop_seconds" _wine32_all_ended "${left[@]}" ||
      kill -KILL "${left[@]}" 2>/dev/null || true
  fi
  # shellcheck disable=SC2016  # the inner shell's $1
  _wine32_ns sh -c '[ ! -e "$1" ] || echo -1 >"$1"' sh "/proc/sys/fs/binfmt_misc/$_wine32_binfmt" ||
    { _wine32_say "could not remove the binfmt_misc entry $_wine32_binfmt"; rc=1; }
  mapfile -t points < <(_wine32_mounts_in "/proc/$_wine32_holder/mountinfo")
  # binfmt_misc, when mounted in the namespace only.
  if grep -q ' /proc/sys/fs/binfmt_misc ' "/proc/$_wine32_holder/mountinfo" &&
     ! grep -q ' /proc/sys/fs/binfmt_misc ' /proc/self/mountinfo; then
    points=(/proc/sys/fs/binfmt_misc "${points[@]}")
  fi
  for ((i = ${#points[@]} - 1; i >= 0; i--)); do
    if ! _wine32_ns umount "${points[i]}"; then
      _wine32_say "${points[i]} was busy; detached"
      _wine32_ns umount -l "${points[i]}" || rc=1
    fi
  done
  kill "$_wine32_holder" 2>/dev/null || true
  wait "$_wine32_holder" 2>/dev/null || true
  wait_until "$wine32_stop_seconds" _wine32_all_ended "$_wine32_holder" || true
  _wine32_holder=
  return "$rc"
}

wine32_session_start() {
  if [[ "${wine_bits:-}" != 32 ]]; then
    _wine32_say "a session of the 32-bit wine needs wine_select 32 first"
    return 1
  fi
  wine32_enter || return 1
  wine_session_start "${1:-$wine_screen}"
}

# The server runs in the chroot: without a holder only the display is left.
wine32_session_stop() {
  if [[ -n "$_wine32_holder" ]]; then
    wine_session_stop
  else
    wine_display_stop
  fi
  wine32_leave
}

# Runs in the chroot entered by a caller, in the caller's folder, with the
# caller's environment and ZORV_WINE_QEMU=1, which tells a test that its
# x86 code runs through qemu-user (where int 0x29 is no fast fail).
_wine32_exec() {
  local holder
  if ! holder="$(_wine32_live_holder)"; then
    _wine32_say "the 32-bit wine is not entered; run inside scripts/wine32.sh session (or wine32_session_start)"
    exit 125
  fi
  exec nsenter -t "$holder" -m -- chroot "$wine32_chroot" /usr/bin/env -C "$PWD" ZORV_WINE_QEMU=1 "$@"
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -euo pipefail
  case "${1:-}" in
    setup) wine32_setup ;;
    remove) wine32_remove ;;
    _build) _wine32_build ;;
    run)
      shift
      wine_settings "${WINEPREFIX:-$_wine32_root/build/wine32}"
      if wine_pe_i686 "${1:-}"; then
        _wine32_exec /usr/lib/wine/wine "$@"
      else
        _wine32_exec /usr/lib/wine/wine64 "$@"
      fi
      ;;
    server)
      shift
      wine_settings "${WINEPREFIX:-$_wine32_root/build/wine32}"
      _wine32_exec /usr/lib/wine/wineserver64 "$@"
      ;;
    session)
      shift
      (($#)) || { echo "usage: scripts/wine32.sh session COMMAND [ARGS...]" >&2; exit 2; }
      wine32_setup
      wine_select 32
      wine_settings "${WINEPREFIX:-$_wine32_root/build/wine32}"
      trap wine32_session_stop EXIT
      trap 'exit 130' INT
      trap 'exit 143' TERM
      wine32_session_start "$wine_screen"
      status=0
      "$@" || status=$?
      exit "$status"
      ;;
    *)
      echo "usage: scripts/wine32.sh setup|remove|session COMMAND...|run PROGRAM...|server ARGS..." >&2
      exit 2
      ;;
  esac
fi
