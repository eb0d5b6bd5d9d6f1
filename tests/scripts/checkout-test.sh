#!/usr/bin/env bash
# scripts/checkout.sh on checkouts made here (under build/, in this
# checkout, which must pass itself): each case plants one fault above or
# in a copy's tree, and the stages that need what it breaks are refused,
# naming the fault and the reason, while the others run. The cases for
# the linux stage ask as nobody, which only root can; without root they
# are skipped and said to be.
#
#   tests/scripts/checkout-test.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/checkout.sh"

mkdir -p "$root/build"
base="$(mktemp -d "$root/build/checkout-test.XXXXXX")"
chmod 755 "$base"
trap 'chmod -R u+rwX "$base"; rm -rf "$base"' EXIT
failed=0

# A fresh checkout, OUTER/above/checkout, everything 0755 (files 0644):
# a source file, a folder of sources, and the build's folders; and a .git
# that only its owner may enter, which the tree's check leaves out as it
# does the build's contents.
make_checkout() {
  local c="$1/above/checkout"
  mkdir -p "$c/src/deep" "$c/build/linux/test-tmp" "$c/.git"
  printf 'int main() {}\n' >"$c/src/deep/main.cpp"
  printf 'objects\n' >"$c/.git/index"
  chmod -R u=rwX,go=rX "$1"
  chmod 700 "$c/.git"
  printf '%s\n' "$c"
}

# The faults, one a case: NAME, the shell code that plants it (C: the
# checkout), whether it needs root (nobody's view), then for each stage
# the text its refusal holds, or "-" where it must pass.
#   name                 plant                                          root  linux                                win64
cases=(
  "clean               |:                                              |no   |-                                    |-"
  "above-closed        |chmod 700 \"\$C/..\"                             |yes  |above cannot be searched by other users|-"
  "checkout-closed     |chmod 750 \"\$C\"                                |yes  |checkout cannot be searched           |-"
  "above-everyones     |chmod 777 \"\$C/..\"                             |no   |-                                    |above may be written by every user"
  "sticky-everyones    |chmod 1777 \"\$C/..\"                            |no   |-                                    |above may be written by every user"
  "file-unreadable     |chmod 600 \"\$C/src/deep/main.cpp\"              |yes  |main.cpp cannot be read by other users|-"
  "folder-unreadable   |chmod 711 \"\$C/src\"                            |yes  |src cannot be read by other users     |-"
  "folder-unsearchable |chmod 744 \"\$C/src\"                            |yes  |src cannot be read by other users     |-"
  "build-closed        |chmod 700 \"\$C/build/linux\"                    |yes  |linux cannot be searched              |-"
  "umask               |umask 027                                      |yes  |the umask 0027 keeps other users      |-"
)

trim() { local s="$1"; s="${s#"${s%%[! ]*}"}"; printf '%s' "${s%"${s##*[! ]}"}"; }

# NAME STAGE EXPECTED WHY: EXPECTED "-" wants no refusal, else a refusal
# holding EXPECTED and the reason (WHY).
expect() {
  local name="$1" stage="$2" expected="$3" why="$4"
  if [[ "$expected" == - ]]; then
    [[ -z "$why" ]] || { echo "checkout-test: $name: $stage refused: $why" >&2; failed=1; }
  elif [[ "$why" != *"$expected"* ]]; then
    echo "checkout-test: $name: $stage: not refused with '$expected': ${why:-(passed)}" >&2
    failed=1
  elif [[ "$stage" == linux && "$why" != *'tests run programs as the user nobody'*'"Permission denied"'* ]]; then
    echo "checkout-test: $name: $stage's refusal gives no reason: $why" >&2
    failed=1
  fi
}

skipped=()
for row in "${cases[@]}"; do
  IFS='|' read -r name plant needs_root linux win64 <<<"$row"
  name="$(trim "$name")" plant="$(trim "$plant")" needs_root="$(trim "$needs_root")"
  linux="$(trim "$linux")" win64="$(trim "$win64")"
  if [[ "$needs_root" == yes ]] && ((EUID != 0)); then
    skipped+=("$name")
    continue
  fi
  outer="$base/$name"
  mkdir "$outer"
  C="$(make_checkout "$outer")"
  # Each case in a shell of its own, so that a umask stays there.
  for stage in linux win64; do
    expected="$linux"
    [[ "$stage" == win64 ]] && expected="$win64"
    why="$(export C; bash -c "$plant"' && source "$1" && checkout_refusal "$2" "$3"' _ \
             "$root/scripts/checkout.sh" "$C" "$stage" || true)"
    expect "$name" "$stage" "$expected" "$why"
  done
  # The folders of the next case are made with the usual mode.
  chmod -R u+rwX "$outer"
done
# A refusal of one stage refuses the run that asks for several.
C="$(make_checkout "$base/several")"
chmod 777 "$C/.."
why="$(checkout_refusal "$C" linux win64 fuzz || true)"
expect several "linux win64 fuzz" "may be written by every user" "$why"
[[ -z "$(checkout_refusal "$C" linux fuzz)" ]] || { echo "checkout-test: linux fuzz refused for the Windows stages' reason" >&2; failed=1; }

((${#skipped[@]} == 0)) || echo "checkout-test: skipped, not root: ${skipped[*]}"
((failed)) || echo "checkout-test: each refusal names its fault and the reason"
exit "$failed"
