#!/usr/bin/env bash
# Checks the Windows Installer package that `cpack --preset win32|win64`
# made in BUILD/package, and builds more from its files (the same version
# again, the next patch version and the one after) to compare with it.
#
#   scripts/check-msi.sh BUILD                 the static phases, in order
#   scripts/check-msi.sh BUILD --wine          the static phases, then those
#                                              under wine
#   scripts/check-msi.sh BUILD --phase NAME    one phase alone
#   scripts/check-msi.sh --list                the phases, in order
#
# Static phases (msitools): what the package installs, its architecture,
# version, product and upgrade codes, component GUIDs, shortcut, icon, the
# read-me and the start batch, that no custom action runs code but the one
# that sets zorvcfg.ini's keys given as properties (its rows, their order
# and conditions checked, the check shown to fail on planted faults first);
# a build that makes wixl warn fails; the version identity (each program's version
# resource and manifest, read back, and the File and Property tables); the
# rights the package sets (MsiLockPermissionsEx, its check shown to fail
# on planted faults first); the paths that the README and the read-me's
# recipes name, against the package's tables; the window's language
# (ZORV_LANGUAGE) in the tables.
#
# Phases under wine install, run, upgrade, downgrade, repair and uninstall
# (with and without the settings given at install, refused ones too) on a
# prefix of their own, with winemenubuilder off and HOME pointed at an
# empty folder that must stay empty; one of them gives the window's
# language to the installs and reads it back from the shortcut. The x64
# package under wine64, the x86 one under the 32-bit wine of
# scripts/wine32.sh (64-bit Windows with its 32-bit registry view), entered
# here unless the caller has entered it.
#
# How it is built:
#   - gather_facts reads what the phases need from the build and the
#     package, once, into the array `fact` (read-only from then on); it also
#     extracts the package's files into WORK/files. The phases and the
#     helpers read `fact` and the constants below, and nothing that another
#     phase set.
#   - phase_NAME is one phase: its checks, failing with fail(). Every
#     function is defined at the top level.
#   - The phases under wine share one prefix, each starting where the one
#     before it ended: setup_NAME, where a phase has one, makes the change
#     of the prefix that the phases after it rely on (an install, an
#     upgrade, an uninstall), failing when it cannot, and phase_NAME checks
#     what it did: in the prefix, and in the files a setup hands on in WORK
#     (msiexec's log, LOG.log; the desk's files as kept, kept/). A phase
#     under wine run alone first runs the setups of the phases before it,
#     without their checks.
#   - The order is static_phases and wine_phases below.
# A new phase: write phase_NAME, and add NAME to static_phases or
# wine_phases where it belongs. One under wine that leaves the prefix as it
# found it (installs with a property, checks, uninstalls) needs nothing
# more; one that leaves it changed for the phases after it puts that change
# into setup_NAME.
#
# -E: the ERR trap below also fires inside the functions.
set -eEuo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/wine32.sh"  # and scripts/wine.sh
source "$root/scripts/demo.sh"
source "$root/scripts/cpack-var.sh"

static_phases=(installs event_source_rows upgrade_rules settings_actions version_identity rights recipes language_rows
               codes)
wine_phases=(wine_install_locked_down wine_event_source_installed wine_installed_demo wine_upgrade
             wine_downgrade wine_uninstall wine_install_elsewhere wine_settings wine_language wine_home_untouched)

# What the package installs into the cash desk's folder: the programs, a
# read-me named after them (a desk's folder may hold a README.txt of its
# own) and the start batch.
readonly -a programs=(korekta.exe korekta-bloku.exe korekta-bloku-readme.txt)
readonly batch=PPEKK/start_PPEKK.bat
# The event source's key.
readonly event_key='SYSTEM\CurrentControlSet\Services\EventLog\Application\Korekta Bloku'

# The facts (see gather_facts).
declare -A fact=()
# Set by fail() and the ERR trap: the work folder stays for its logs.
keep_work=
# Set once the wine server runs, for cleanup().
wine_started=0

fail() {
  echo "check-msi: $*" >&2
  [[ -d "${fact[work]:-}" ]] && keep_work=1 && echo "check-msi: logs in ${fact[work]}" >&2
  exit 1
}

# --- The facts -------------------------------------------------------------

# BUILD: the facts about its package, into `fact`:
#   root, build, work         this checkout, the build, the work folder
#                             (BUILD/msi-check, made anew)
#   version, arch, msi        the project's version, x86 or x64, the package
#   version3, next, after     the version as MAJOR.MINOR.PATCH (PATCH 0
#                             when the project's version has none), the next
#                             patch version and the one after
#   next_msi, after_msi       where the packages of those versions go
#                             (built on first use: ensure_package)
#   extract, files            the package's files extracted, and its
#                             programs and read-me alone (what build_msi packs)
#   template, pe              the summary's template and the programs' kind
#                             (file(1)) for the architecture
#   view, other_view          the registry view a package of this
#                             architecture writes on 64-bit Windows, and the
#                             other one (an x86 package's keys go under
#                             WOW6432Node)
#   icon                      ARPPRODUCTICON, the icon's name
#   product_code, upgrade_code
#   prefix, drive_c, desk,    under wine: the prefix (wine_isolated's in
#   home                      WORK), its C:, the desk's C:\ZORV, the HOME
#                             that must stay empty
gather_facts() {
  local build version arch major minor patch work f
  build="$(realpath "$1")"
  version="$(cpack_var "$build" CPACK_PACKAGE_VERSION)"
  arch="$(cpack_var "$build" CPACK_ZORV_MSI_ARCH)"
  [[ -n "$version" && -n "$arch" ]] || fail "$build is no Windows build with a package"
  fact[root]="$root" fact[build]="$build" fact[version]="$version" fact[arch]="$arch"
  fact[msi]="$build/package/korekta-bloku-$version-$arch.msi"
  [[ -f "${fact[msi]}" ]] || fail "${fact[msi]} is missing (cpack --preset ...)"

  IFS=. read -r major minor patch <<<"$version"
  patch="${patch:-0}"
  fact[version3]="$major.$minor.$patch"
  fact[next]="$major.$minor.$((patch + 1))"
  fact[after]="$major.$minor.$((patch + 2))"

  work="$build/msi-check"
  rm -rf "$work"
  mkdir -p "$work"
  fact[work]="$work"
  fact[next_msi]="$work/next.msi"
  fact[after_msi]="$work/after.msi"

  case "$arch" in
    x86) fact[template]='Intel;1033' fact[pe]='PE32 executable'
         fact[view]='Software\WOW6432Node' fact[other_view]='Software' ;;
    x64) fact[template]='x64;1033' fact[pe]='PE32+ executable'
         fact[view]='Software' fact[other_view]='Software\WOW6432Node' ;;
    *) fail "unknown architecture $arch" ;;
  esac

  fact[extract]="$work/extract"
  fact[files]="$work/files"
  msiextract -C "${fact[extract]}" "${fact[msi]}" >/dev/null
  mkdir -p "${fact[files]}"
  # Those that are there; phase_installs says what is missing.
  for f in "${programs[@]}"; do
    [[ ! -f "${fact[extract]}/ZORV/$f" ]] || cp "${fact[extract]}/ZORV/$f" "${fact[files]}/"
  done

  fact[icon]="$(property "${fact[msi]}" ARPPRODUCTICON)"
  fact[product_code]="$(property "${fact[msi]}" ProductCode)"
  fact[upgrade_code]="$(property "${fact[msi]}" UpgradeCode)"

  fact[prefix]="$work/wine"
  fact[drive_c]="${fact[prefix]}/drive_c"
  fact[desk]="${fact[drive_c]}/ZORV"
  fact[home]="$work/home"
}

# --- Helpers: the package's tables, and other builds of it -------------------

# A table's rows, tab-separated, without msiinfo's three header lines. A
# table with streams (Icon) also leaves them in WORK/TABLE/.
table() { (cd "${fact[work]}" && msiinfo export "$1" "$2") | tr -d '\r' | tail -n +4; }
# A property's value.
property() { table "$1" Property | awk -F'\t' -v p="$2" '$1 == p { print $2 }'; }
# A long name, without the short one before a "|".
long_name() { sed 's/^.*|//'; }
# An action's place in the package's InstallExecuteSequence.
sequence() { table "${fact[msi]}" InstallExecuteSequence | awk -F'\t' -v a="$1" '$1 == a { print $3 }'; }

# VERSION OUTPUT [WXS]: a package of the same programs as another version;
# its output in OUTPUT.out.
build_msi() {
  cmake -DFILES="${fact[files]}" -DVERSION="$1" -DARCH="${fact[arch]}" -DOUTPUT="$2" ${3:+-DWXS="$3"} \
    -P "${fact[root]}/cmake/ZorvMsi.cmake" >"$2.out" 2>&1
}

# VERSION OUTPUT: that package, built when it is not there yet.
ensure_package() {
  [[ -f "$2" ]] || build_msi "$1" "$2" || fail "building $1 failed: $(cat "$2.out")"
}

# --- Helpers: the package's rights -------------------------------------------

# A lock's SDDL: owner Administrators, a protected DACL, and no right for
# any account but SYSTEM and Administrators beyond reading and running
# (OWNER RIGHTS, held to the same, included).
sddl_locks_down() {
  local sddl="$1" dacl aces ace type sid rights
  [[ "$sddl" == O:BA* ]] || { echo "its owner is not Administrators"; return 1; }
  dacl="${sddl#*D:}"
  [[ "$dacl" != "$sddl" && "${dacl%%(*}" == *P* ]] || { echo "its DACL is not protected"; return 1; }
  aces="${dacl#"${dacl%%(*}"}"
  [[ -n "$aces" ]] || { echo "its DACL is empty"; return 1; }
  while [[ "$aces" =~ ^\(([^\)]*)\)(.*)$ ]]; do
    ace="${BASH_REMATCH[1]}"
    aces="${BASH_REMATCH[2]}"
    IFS=';' read -r type _ rights _ _ sid <<<"$ace"
    [[ "$type" == A ]] || { echo "an entry that does not simply allow: ($ace)"; return 1; }
    [[ "$sid" == SY || "$sid" == BA ]] && continue
    [[ "$rights" =~ ^(0x1200a9|0x120089|0x1200a0|FR|FX|FRFX|FXFR)$ ]] ||
      { echo "$sid may more than read and run: ($ace)"; return 1; }
  done
  [[ -z "$aces" ]] || { echo "it does not read as SDDL: $aces"; return 1; }
}

# A package's lock rows: one a file, always; the install folder's only
# with ZORV_LOCKDOWN=1; never LockPermissions beside them (error 1941).
# Prints what is wrong.
check_locks() {
  local m="$1" rows key sddl why
  (cd "${fact[work]}" && msiinfo tables "$m") | grep -qx LockPermissions && { echo "it has a LockPermissions table too"; return 1; }
  rows="$(table "$m" MsiLockPermissionsEx)" || { echo "it has no MsiLockPermissionsEx table"; return 1; }
  for key in $(table "$m" File | cut -f1); do
    awk -F'\t' -v k="$key" '$2 == k && $3 == "File" && $5 == ""' <<<"$rows" | grep -q . ||
      { echo "no unconditional lock row for the file $key"; return 1; }
  done
  awk -F'\t' '$2 == "INSTALLDIR" && $3 == "CreateFolder" && $5 == "ZORV_LOCKDOWN = \"1\""' <<<"$rows" | grep -q . ||
    { echo "no lock row for the install folder under ZORV_LOCKDOWN = \"1\""; return 1; }
  table "$m" CreateFolder | cut -f1 | grep -qx INSTALLDIR || { echo "no CreateFolder row for INSTALLDIR"; return 1; }
  [[ "$(wc -l <<<"$rows")" == "$(($(table "$m" File | wc -l) + 1))" ]] || { echo "rows beyond the files and the folder"; return 1; }
  while IFS=$'\t' read -r key _ _ sddl _; do
    why="$(sddl_locks_down "$sddl")" || { echo "$key: $why: $sddl"; return 1; }
  done <<<"$rows"
  property "$m" SecureCustomProperties | tr ';' '\n' | grep -qx ZORV_LOCKDOWN ||
    { echo "ZORV_LOCKDOWN is no secure property"; return 1; }
}

# CHECK WHAT NAME SQL EXPECTED: a copy of the package with a fault planted
# (SQL), which CHECK (a function that takes a package and prints what is
# wrong: WHAT) must fail on, naming it (EXPECTED).
plant() {
  local check="$1" what="$2" name="$3" copy="${fact[work]}/planted-$3.msi" why
  cp "${fact[msi]}" "$copy"
  msibuild "$copy" -q "$4" >/dev/null || fail "planting '$name' failed"
  if why="$("$check" "$copy")"; then fail "$what passed with $name planted"; fi
  [[ "$why" == *"$5"* ]] || fail "$what did not name $name: $why"
}

# --- Helpers under wine --------------------------------------------------------

# msiexec PACKAGE-OR-/x ... : its exit code (wine passes the low 8 bits on).
run_msiexec() { local rc=0; "${wine[@]}" msiexec "$@" </dev/null >/dev/null 2>&1 || rc=$?; echo "$rc"; }
# PACKAGE LOG [PROPERTY=VALUE...]: a quiet install, logged to WORK/LOG.log;
# its exit code.
msi_install() {
  run_msiexec /i "$(wine_path "$1")" /qn /l*v "$(wine_path "${fact[work]}/$2.log")" "${@:3}"
}
# The product codes of the uninstall entries named Korekta Bloku.
uninstall_entries() {
  "${wine[@]}" reg query "HKLM\\${fact[view]}\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s </dev/null 2>/dev/null |
    tr -d '\r' | awk '/^HKEY/ { n = split($0, p, "\\"); key = p[n] } /DisplayName +REG_SZ +Korekta Bloku$/ { print key }'
}
# A text value of a key under HKLM (nothing when the key is missing). reg
# query would print it in the console's code page; reg export writes UTF-16.
key_value() {
  local reg="${fact[work]}/entry.reg"
  rm -f "$reg"
  "${wine[@]}" reg export "HKLM\\$1" "$(wine_path "$reg")" /y </dev/null >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$reg" | tr -d '\r' | sed -n "s/^\"$2\"=\"\(.*\)\"\$/\\1/p" | sed 's/\\\\/\\/g'
}
# A text value of an uninstall entry.
entry_value() { key_value "${fact[view]}\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" "$2"; }
# The event source's values as reg export writes them: the message file's
# path, and the kinds as a dword.
event_values() {
  local reg="${fact[work]}/events.reg"
  printf '%s\n' "$(key_value "$event_key" EventMessageFile)"
  rm -f "$reg"
  "${wine[@]}" reg export "HKLM\\$event_key" "$(wine_path "$reg")" /y </dev/null >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$reg" | tr -d '\r' | sed -n 's/^"TypesSupported"=//p'
}
# The folder the package remembers for upgrades, in its own registry view
# only.
expect_remembered() {
  local view="${fact[view]}" other_view="${fact[other_view]}"
  [[ "$(key_value "$view\\Zorv\\KorektaBloku" InstallDir)" == "$1" ]] ||
    fail "HKLM\\$view\\Zorv\\KorektaBloku holds InstallDir '$(key_value "$view\\Zorv\\KorektaBloku" InstallDir)', not '$1'"
  [[ -z "$(key_value "$other_view\\Zorv\\KorektaBloku" InstallDir)" ]] ||
    fail "the ${fact[arch]} package wrote HKLM\\$other_view\\Zorv\\KorektaBloku"
}
shortcuts() { find "${fact[drive_c]}" -name 'Korekta Bloku.lnk' | wc -l; }
# The arguments of the one Start-menu shortcut.
shortcut_arguments() {
  local links
  mapfile -t links < <(find "${fact[drive_c]}" -name 'Korekta Bloku.lnk')
  (( ${#links[@]} == 1 )) || fail "${#links[@]} shortcuts, not one: ${links[*]}"
  python3 "${fact[root]}/scripts/lnk-arguments.py" "${links[0]}" || fail "the shortcut does not read as one"
}
# The window's language the package remembers.
remembered_language() { key_value "${fact[view]}\\Zorv\\KorektaBloku" Language; }
# No remembered language at all, not even an empty value.
language_unset() {
  ! "${wine[@]}" reg query "HKLM\\${fact[view]}\\Zorv\\KorektaBloku" /v Language </dev/null >/dev/null 2>&1
}
# ARGUMENTS REMEMBERED WHEN: the shortcut's arguments, and the remembered
# language (none when REMEMBERED is empty).
expect_language() {
  local arguments
  arguments="$(shortcut_arguments)"
  [[ "$arguments" == "$1" ]] || fail "$3: the shortcut's arguments are '$arguments', not '$1'"
  if [[ -z "$2" ]]; then
    language_unset || fail "$3: a language is remembered: '$(remembered_language | tr -d '\0')'"
  else
    [[ "$(remembered_language)" == "$2" ]] || fail "$3: the remembered language is '$(remembered_language)', not '$2'"
  fi
}
expect_programs() {
  local dir="$1" f
  for f in "${programs[@]}"; do
    cmp -s "$dir/$f" "${fact[files]}/$f" || fail "$dir/$f is missing or not the package's"
  done
}
expect_no_programs() {
  local dir="$1" f
  for f in "${programs[@]}"; do
    [[ ! -e "$dir/$f" ]] || fail "$dir/$f is still there"
  done
}
# DIR WHEN: the package's start batch in DIR.
expect_batch() {
  cmp -s "$1/$batch" "${fact[root]}/src/ppekk/start_PPEKK.bat" || fail "$1/$batch is not the package's ($2)"
}
# A folder under C: as Windows names it.
windir() { local p="C:\\${1//\//\\}"; printf '%s' "$p"; }

# The desk's own files in C:\ZORV (its README.txt, zorvcfg.ini, start
# batch and, once placed, the vendor's library) as they are now, into
# WORK/kept: what expect_kept compares with.
keep_desk_files() {
  local desk="${fact[desk]}" kept="${fact[work]}/kept" f
  mkdir -p "$kept"
  for f in README.txt zorvcfg.ini "$batch" FMINTERFACEDLL.DLL; do
    [[ ! -f "$desk/$f" ]] || cp "$desk/$f" "$kept/"
  done
}
# DIR WHEN [FILE...]: the desk's own files, and FILEs, byte for byte as
# keep_desk_files last saw them.
expect_kept() {
  local f
  for f in README.txt zorvcfg.ini "$batch" "${@:3}"; do
    cmp -s "$1/$f" "${fact[work]}/kept/$(basename "$f")" || fail "$1/$f was not kept byte for byte ($2)"
  done
}

# --- Static phases ---------------------------------------------------------------

# What the package installs: files, architecture, read-me, folder,
# shortcut, icon, and no custom action that runs code.
phase_installs() {
  local msi="${fact[msi]}" files="${fact[files]}" extract="${fact[extract]}" version="${fact[version]}"
  local installed expected batch_attributes readme icon="${fact[icon]}" f
  installed="$(find "$extract" -type f -printf '%P\n' | sort)"
  expected="$(printf 'ZORV/%s\n' "${programs[@]}" "$batch" | sort)"
  [[ "$installed" == "$expected" ]] || fail "$msi installs:"$'\n'"$installed"
  [[ "$(table "$msi" File | cut -f3 | long_name | sort)" == \
     "$(printf '%s\n' "${programs[@]}" start_PPEKK.bat | sort)" ]] ||
    fail "the File table is not exactly the two programs, the read-me and the start batch"

  # The start batch: the bytes the launcher writes, from their one source;
  # permanent (16) and never overwritten (128), so that a desk's own batch is
  # neither replaced nor removed.
  cmp -s "$extract/ZORV/$batch" "${fact[root]}/src/ppekk/start_PPEKK.bat" ||
    fail "$batch differs from src/ppekk/start_PPEKK.bat"
  batch_attributes="$(table "$msi" Component | awk -F'\t' '$1 == "StartBatch" { print $4 }')"
  (( batch_attributes & 16 && batch_attributes & 128 )) ||
    fail "the start batch's component is not permanent and never overwritten (attributes '$batch_attributes')"

  # The architecture.
  msiinfo suminfo "$msi" | tr -d '\r' | grep -qx "Template: ${fact[template]}" ||
    fail "the template is not ${fact[template]}"
  for f in korekta.exe korekta-bloku.exe; do
    file -b "$files/$f" | grep -q "^${fact[pe]}" || fail "$f is not a ${fact[pe]}: $(file -b "$files/$f")"
  done

  # The read-me: the repository's, CR LF throughout, naming this version.
  readme="$files/korekta-bloku-readme.txt"
  cmp -s "$readme" "${fact[root]}/packaging/README.txt" ||
    fail "korekta-bloku-readme.txt differs from packaging/README.txt"
  [[ "$(grep -c $'\r$' "$readme")" == "$(wc -l <"$readme")" &&
     "$(tail -c 1 "$readme" | od -An -tx1)" == " 0a" ]] || fail "the read-me has a line without CR LF"
  head -n 1 "$readme" | grep -qx $'Korekta Bloku '"$version"$'\r' ||
    fail "the read-me is not titled Korekta Bloku $version"
  grep -q "korekta-bloku-$version-x86.msi" "$readme" ||
    fail "the read-me does not name korekta-bloku-$version-x86.msi"

  # Version, per-machine, the default folder, shortcut, icon.
  [[ "$(property "$msi" ProductVersion)" == "${fact[version3]}" ]] || fail "ProductVersion is not ${fact[version3]}"
  [[ "$(property "$msi" ALLUSERS)" == 1 ]] || fail "not a per-machine package"
  if ! table "$msi" Directory | grep -qx $'INSTALLDIR\tWindowsVolume\tZORV' ||
     ! table "$msi" Directory | grep -qx $'PPEKKDIR\tINSTALLDIR\tPPEKK'; then
    fail "the default folder is not [WindowsVolume]ZORV with PPEKK in it"
  fi
  table "$msi" Shortcut | awk -F'\t' '$2 == "ProgramMenuFolder" && $3 == "Korekta Bloku" && $5 == "[#korekta_bloku.exe]"' |
    grep -q . || fail "no Start-menu shortcut to korekta-bloku.exe"
  if ! table "$msi" Icon | cut -f1 | grep -qx "$icon" ||
     ! cmp -s "${fact[work]}/Icon/Icon.$icon" "${fact[root]}/src/app/resources/korekta-bloku.ico"; then
    fail "Apps & features gets no icon, or not ours"
  fi
  # No custom action but the one that sets zorvcfg.ini's keys
  # (phase_settings_actions checks it) runs a program (nor one that changes
  # rights): the only rights the package sets are its lock table's
  # (phase_rights).
  ! other_actions "$msi" | grep -qiE 'icacls|cacls|takeown|setacl|/grant|\.exe' ||
    fail "a custom action runs a program: $(other_actions "$msi" | grep -iE 'icacls|cacls|takeown|setacl|/grant|\.exe')"
  # The custom action types that run a DLL, a program or a script (the low
  # six bits of the type); only setting a property or a folder, and the
  # error that refuses a setting, remain.
  [[ -z "$(other_actions "$msi" | awk -F'\t' '{ t = $2 % 64 }
        t ~ /^(1|2|5|6|17|18|21|22|34|37|38|50|53|54)$/')" ]] ||
    fail "a custom action runs code: $(other_actions "$msi" | awk -F'\t' '{ t = $2 % 64 }
        t ~ /^(1|2|5|6|17|18|21|22|34|37|38|50|53|54)$/')"
}

# The event source's registry rows: exactly its two values under its key,
# the message file, korekta.exe by its installed path, and the kinds it
# reports, error, warning and information (REG_DWORD 7, "#7").
phase_event_source_rows() {
  local msi="${fact[msi]}"
  [[ "$(table "$msi" Registry | key="$event_key" awk -F'\t' '$2 == 2 && $3 == ENVIRON["key"] { print $4 "=" $5 "=" $6 }' | sort)" == \
     "$(printf '%s\n' 'EventMessageFile=[#korekta.exe]=EventSource' 'TypesSupported=#7=EventSource')" ]] ||
    fail "the event source's registry rows are: $(table "$msi" Registry)"
}

# What upgrades rely on: 64-bit components in the x64 package, the old
# version removed first, a downgrade refused.
phase_upgrade_rules() {
  local msi="${fact[msi]}" arch="${fact[arch]}"
  # The x64 package's components are 64-bit ones (registry view included).
  [[ "$(table "$msi" Component | awk -F'\t' -v want="$([[ $arch == x64 ]] && echo 256 || echo 0)" \
        'int($4 / 256) % 2 * 256 != want' | wc -l)" == 0 ]] || fail "a component's bitness is not $arch"

  # The old version goes before the new one is installed, inside the
  # install's transaction: right after InstallInitialize, before any action
  # that writes the install's script, so that a failed upgrade (a setting
  # refused) puts the old version back.
  [[ "$(table "$msi" InstallExecuteSequence | sort -t$'\t' -k3,3n |
        awk -F'\t' '$1 == "InstallInitialize" { getline; print $1 }')" == RemoveExistingProducts ]] ||
    fail "RemoveExistingProducts is not the action right after InstallInitialize"

  # An older package than the installed one is refused, saying why.
  table "$msi" LaunchCondition | awk -F'\t' '$1 == "NOT WIX_DOWNGRADE_DETECTED" && $2 ~ /^A newer version of Korekta Bloku is already installed\./' |
    grep -q . || fail "no refusal of a downgrade with a message"
}

# The settings given at install: the properties, the zorvcfg.ini keys they
# set, in korekta config set's order of arguments.
readonly -a settings=(ZORV_HOST=host ZORV_LOCALHOST=localhost ZORV_STARTUPDELAY=startupDelay
                      ZORV_DEVNUM=devNum ZORV_ROWNUM=rowNum)
readonly settings_write=WriteZorvcfgIni

# The custom actions other than the one that runs korekta.exe config set.
other_actions() { table "$1" CustomAction | awk -F'\t' -v w="$settings_write" '$1 != w'; }
# ACTION: its condition in PACKAGE's InstallExecuteSequence.
condition_of() { table "$1" InstallExecuteSequence | awk -F'\t' -v a="$2" '$1 == a { print $2 }'; }
sequence_of() { table "$1" InstallExecuteSequence | awk -F'\t' -v a="$2" '$1 == a { print $3 }'; }
# ACTION: its type, source and target in PACKAGE, as TYPE|SOURCE|TARGET.
action_row() { table "$1" CustomAction | awk -F'\t' -v a="$2" '$1 == a { print $2 "|" $3 "|" $4 }'; }

# PACKAGE: the custom actions of the settings given at install; prints what
# is wrong.
check_settings_actions() {
  local m="$1" pair property key given="" last start write refuse n
  # korekta.exe from the install folder (the File key of the component
  # that installs it there), run as the installing service (deferred 1024,
  # not impersonated 2048, an exe from the File table 18), its failure
  # failing the install (no 64).
  [[ "$(table "$m" File | awk -F'\t' '$1 == "korekta.exe" { print $2 }')" == CommandLine &&
     "$(table "$m" Component | awk -F'\t' '$1 == "CommandLine" { print $3 }')" == INSTALLDIR ]] ||
    { echo "the File key korekta.exe is not the installed korekta.exe"; return 1; }
  [[ "$(action_row "$m" "$settings_write")" == '3090|korekta.exe|[ZorvSettings]' ]] ||
    { echo "$settings_write is '$(action_row "$m" "$settings_write")', not the deferred, not impersonated korekta.exe [ZorvSettings] that fails the install"; return 1; }
  [[ "$(action_row "$m" SettingsStart)" == '51|ZorvSettings|--no-journal config set' || "$(action_row "$m" SettingsStart)" == '2099|ZorvSettings|--no-journal config set' ]] ||
    { echo "SettingsStart is '$(action_row "$m" SettingsStart)'"; return 1; }
  [[ -z "$(condition_of "$m" SettingsStart)" ]] || { echo "SettingsStart is conditioned"; return 1; }
  start="$(sequence_of "$m" SettingsStart)" write="$(sequence_of "$m" "$settings_write")"
  (( $(sequence_of "$m" InstallFiles) < start && start < write && write < $(sequence_of "$m" InstallFinalize) )) ||
    { echo "the settings are not written between InstallFiles and InstallFinalize"; return 1; }
  last="$start"
  for pair in "${settings[@]}"; do
    property="${pair%%=*}" key="${pair#*=}"
    n="Settings${key^}"
    [[ "$(action_row "$m" "$n")" =~ ^(51|2099)\|ZorvSettings\|\[ZorvSettings\]\ \"$key=\[$property\]\"$ ]] ||
      { echo "$n is '$(action_row "$m" "$n")', not $key=[$property] as one argument"; return 1; }
    [[ "$(condition_of "$m" "$n")" == "$property <> \"\"" ]] || { echo "$n runs on '$(condition_of "$m" "$n")'"; return 1; }
    (( last < $(sequence_of "$m" "$n") && $(sequence_of "$m" "$n") < write )) || { echo "$n is out of order"; return 1; }
    last="$(sequence_of "$m" "$n")"
    given+="${given:+ OR }$property <> \"\""
    # A quote or a backslash could end the argument: refused first.
    refuse="RefuseSetting_$property"
    [[ "$(action_row "$m" "$refuse")" == "19||$property=[$property] is refused"* ]] ||
      { echo "no error that refuses $property with a quote or a backslash: '$(action_row "$m" "$refuse")'"; return 1; }
    [[ "$(condition_of "$m" "$refuse")" == "NOT REMOVE~=\"ALL\" AND ($property >< ZorvQuote OR $property >< ZorvBackslash)" ]] ||
      { echo "$refuse runs on '$(condition_of "$m" "$refuse")'"; return 1; }
    (( $(sequence_of "$m" "$refuse") < $(sequence_of "$m" InstallInitialize) )) ||
      { echo "$refuse comes after InstallInitialize, where the install has begun"; return 1; }
    property "$m" SecureCustomProperties | tr ';' '\n' | grep -qx "$property" ||
      { echo "$property is no secure property"; return 1; }
  done
  [[ "$(property "$m" ZorvQuote)" == '"' && "$(property "$m" ZorvBackslash)" == "\\" ]] ||
    { echo "ZorvQuote or ZorvBackslash is not a quote or a backslash"; return 1; }
  # Only when a property is given, never at an uninstall.
  [[ "$(condition_of "$m" "$settings_write")" == "($given) AND NOT REMOVE~=\"ALL\"" ]] ||
    { echo "$settings_write runs on '$(condition_of "$m" "$settings_write")'"; return 1; }
}

# The settings given at install, in the tables: their check first shown to
# fail on faults planted in copies (a failure ignored, the write run at an
# uninstall too, a value passed unquoted, the quote's refusal gone).
phase_settings_actions() {
  local why
  plant check_settings_actions "the settings' check" ignored "UPDATE \`CustomAction\` SET \`Type\` = 3154 WHERE \`Action\` = '$settings_write'" \
    "not the deferred"
  plant check_settings_actions "the settings' check" at-uninstall "UPDATE \`InstallExecuteSequence\` SET \`Condition\` = 'ZORV_HOST' WHERE \`Action\` = '$settings_write'" \
    "$settings_write runs on 'ZORV_HOST'"
  plant check_settings_actions "the settings' check" unquoted "UPDATE \`CustomAction\` SET \`Target\` = '[ZorvSettings] devNum=[ZORV_DEVNUM]' WHERE \`Action\` = 'SettingsDevNum'" \
    "not devNum=[ZORV_DEVNUM] as one argument"
  plant check_settings_actions "the settings' check" refusal-gone "DELETE FROM \`InstallExecuteSequence\` WHERE \`Action\` = 'RefuseSetting_ZORV_ROWNUM'" \
    "RefuseSetting_ZORV_ROWNUM runs on ''"
  why="$(check_settings_actions "${fact[msi]}")" || fail "the settings given at install: $why"
}

# The version identity of every shipped file and of the File table.
phase_version_identity() {
  local msi="${fact[msi]}" files="${fact[files]}" bin="${fact[build]}/bin" identity="${fact[work]}/identity.txt"
  local file_version="${fact[version3]}.0" key
  # Every program the package installs, and every file the build ships (the
  # demo's too), carries the project's version in its version resource, read
  # back as Windows reads it; korekta.exe's manifest runs it as the invoker.
  # Windows Installer compares the programs by the File table's versions
  # (wixl leaves them empty; cmake/ZorvMsi.cmake fills them), which a
  # versioned file has no MsiFileHash row beside.
  python3 "${fact[root]}/scripts/pe-identity.py" "$file_version" "$files/korekta-bloku.exe" "$bin/korekta-bloku.exe" \
    "$bin/ppekk-sim.exe" "$bin/FMINTERFACEDLL.DLL" \
    --manifest "$files/korekta.exe" "$bin/korekta.exe" >"$identity" ||
    fail "the version identity: $(cat "$identity")"
  for key in korekta.exe korekta_bloku.exe; do
    [[ "$(table "$msi" File | awk -F'\t' -v k="$key" '$1 == k { print $5 "/" $6 }')" == "$file_version/1033" ]] ||
      fail "the File table gives $key the version '$(table "$msi" File | awk -F'\t' -v k="$key" '$1 == k { print $5 }')', not $file_version"
    ! table "$msi" MsiFileHash | cut -f1 | grep -qx "$key" || fail "$key, a versioned file, has an MsiFileHash row"
  done
  msiinfo suminfo "$msi" | tr -d '\r' | grep -qx 'Version: 500 (1f4)' ||
    fail "the package does not ask for Windows Installer 5.0 (InstallerVersion 500), which MsiLockPermissionsEx needs"
}

# The rights the package sets, its check first shown to fail on faults
# planted in copies: Users given full control of a file, an unprotected
# DACL on the folder, a lock row gone.
phase_rights() {
  local why
  plant check_locks "the lock check" users-full "UPDATE \`MsiLockPermissionsEx\` SET \`SDDLText\` = 'O:BAG:SYD:PAI(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;BU)' WHERE \`LockObject\` = 'korekta.exe'" \
    "BU may more than read and run"
  plant check_locks "the lock check" unprotected "UPDATE \`MsiLockPermissionsEx\` SET \`SDDLText\` = 'O:BAG:SYD:AI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)' WHERE \`LockObject\` = 'INSTALLDIR'" \
    "not protected"
  plant check_locks "the lock check" row-gone "DELETE FROM \`MsiLockPermissionsEx\` WHERE \`LockObject\` = 'korekta_bloku.exe'" \
    "no unconditional lock row for the file korekta_bloku.exe"
  why="$(check_locks "${fact[msi]}")" || fail "the package's rights: $why"
}

# The recipes' paths against the package's tables: every path to
# korekta.exe that the deploying guide's and the read-me's recipes name is where the
# package installs it by default ([WindowsVolume] is C:\), and every recipe
# line that runs it asks for no recovery.
phase_recipes() {
  local msi="${fact[msi]}" default_dir installed_at recipe_path doc named unsafe
  default_dir="$(table "$msi" Directory | awk -F'\t' '$1 == "INSTALLDIR" && $2 == "WindowsVolume" { print $3 }' | long_name)"
  installed_at="C:\\${default_dir}\\$(table "$msi" File | awk -F'\t' '$1 == "korekta.exe" { print $3 }' | long_name)"
  # A path in single quotes: 'C:\...\korekta.exe'.
  recipe_path=$'\'C:\\\\[^\']*korekta\\.exe\''
  for doc in "${fact[root]}/docs/deploying.md" "${fact[root]}/packaging/README.txt"; do
    named="$(tr -d '\r' <"$doc" | grep -oE "$recipe_path" | tr -d "'" | sort -u)"
    [[ -n "$named" ]] || fail "$(basename "$doc") names no path to korekta.exe"
    [[ "$named" == "$installed_at" ]] || fail "$(basename "$doc") names ${named//$'\n'/ }, the package installs $installed_at"
    unsafe="$(tr -d '\r' <"$doc" | grep -E "$recipe_path" | grep -v -- "--no-recovery" || true)"
    [[ -z "$unsafe" ]] || fail "$(basename "$doc") runs korekta.exe without --no-recovery: $unsafe"
    grep -q "ZORV_LOCKDOWN=1" "$doc" || fail "$(basename "$doc") does not say that the recipes need ZORV_LOCKDOWN=1"
  done
}

# The window's language in the package's tables (ZORV_LANGUAGE): the
# Start-menu shortcut's arguments come from it, set only when it is; it is
# remembered beside the folder and read back for an upgrade, the command
# line's value winning over the remembered one as INSTALLDIR's does; a
# value the window does not take refuses the install; and it reaches the
# installing service.
phase_language_rows() {
  local m="${fact[msi]}" sequence rows keep use set app launch view
  [[ "$(table "$m" Shortcut | awk -F'\t' '$1 == "WindowShortcut" { print $6 }')" == "[ZORV_LANGUAGE_ARGUMENTS]" ]] ||
    fail "the shortcut's arguments are not [ZORV_LANGUAGE_ARGUMENTS]: $(table "$m" Shortcut)"
  [[ "$(table "$m" CustomAction | awk -F'\t' '$1 ~ /Language/ { print $1 "=" $2 "=" $3 "=" $4 }' | sort)" == \
     "$(printf '%s\n' 'KeepCommandLineLanguage=2099=ZORV_CMDLINE_LANGUAGE=[ZORV_LANGUAGE]' \
          'SetLanguageArguments=2099=ZORV_LANGUAGE_ARGUMENTS=--language [ZORV_LANGUAGE]' \
          'UseCommandLineLanguage=2099=ZORV_LANGUAGE=[ZORV_CMDLINE_LANGUAGE]')" ]] ||
    fail "the language's custom actions are: $(table "$m" CustomAction)"
  # In both sequences: kept before AppSearch, put back after it, the
  # arguments set after that and before the launch conditions judge it.
  for sequence in InstallExecuteSequence InstallUISequence; do
    rows="$(table "$m" "$sequence" | awk -F'\t' '{ print $1 "=" $2 "=" $3 }')"
    keep="$(awk -F= '$1 == "KeepCommandLineLanguage" && $2 == "" { print $3 }' <<<"$rows")"
    use="$(awk -F= '$1 == "UseCommandLineLanguage" && $2 == "ZORV_CMDLINE_LANGUAGE" { print $3 }' <<<"$rows")"
    set="$(awk -F= '$1 == "SetLanguageArguments" && $2 == "ZORV_LANGUAGE" { print $3 }' <<<"$rows")"
    app="$(awk -F= '$1 == "AppSearch" { print $3 }' <<<"$rows")"
    launch="$(awk -F= '$1 == "LaunchConditions" { print $3 }' <<<"$rows")"
    if [[ -z "$keep" || -z "$use" || -z "$set" || -z "$app" || -z "$launch" ]] ||
       (( keep >= app || app >= use || use >= set || set >= launch )); then
      fail "$sequence does not keep, put back, set and judge ZORV_LANGUAGE in order: $rows"
    fi
  done
  table "$m" AppSearch | grep -Fqx $'ZORV_LANGUAGE\tRememberedLanguage' ||
    fail "ZORV_LANGUAGE is not searched for: $(table "$m" AppSearch)"
  # The raw value (2), in the 64-bit view (+16) for the x64 package.
  view=2
  [[ "${fact[arch]}" == x64 ]] && view=18
  table "$m" RegLocator | grep -Fqx "RememberedLanguage"$'\t2\t'"Software\\Zorv\\KorektaBloku"$'\t'"Language"$'\t'"$view" ||
    fail "ZORV_LANGUAGE is not read back from HKLM\\Software\\Zorv\\KorektaBloku Language"
  table "$m" Registry | awk -F'\t' '$3 == "Software\\Zorv\\KorektaBloku" && $4 == "Language" && $5 == "[ZORV_LANGUAGE]" && $6 == "WindowLanguage"' |
    grep -q . || fail "ZORV_LANGUAGE is not remembered: $(table "$m" Registry)"
  # Only when one was given: no empty value to read back.
  [[ "$(table "$m" Component | awk -F'\t' '$1 == "WindowLanguage" { print $5 }')" == ZORV_LANGUAGE ]] ||
    fail "the remembered language's component is not conditioned on ZORV_LANGUAGE: $(table "$m" Component)"
  table "$m" LaunchCondition |
    awk -F'\t' '$1 == "Installed OR NOT ZORV_LANGUAGE OR ZORV_LANGUAGE = \"en\" OR ZORV_LANGUAGE = \"sk\" OR ZORV_LANGUAGE = \"auto\"" && $2 ~ /give en, sk or auto/' |
    grep -q . || fail "no launch condition refuses another ZORV_LANGUAGE: $(table "$m" LaunchCondition)"
  property "$m" SecureCustomProperties | tr ';' '\n' | grep -qx ZORV_LANGUAGE || fail "ZORV_LANGUAGE is no secure property"
}

# Product, upgrade and component codes across builds; bad versions and
# wixl's warnings fail.
phase_codes() {
  local msi="${fact[msi]}" work="${fact[work]}" version="${fact[version]}" next="${fact[next]}"
  local upgrade_code="${fact[upgrade_code]}" product_code="${fact[product_code]}" next_code other bad
  local same="$work/same.msi" next_msi="${fact[next_msi]}"
  build_msi "$version" "$same" || fail "rebuilding $version failed: $(cat "$same.out")"
  ensure_package "$next" "$next_msi"
  [[ "$upgrade_code" =~ ^\{[0-9A-F-]{36}\}$ ]] || fail "UpgradeCode '$upgrade_code'"
  for other in same next; do
    [[ "$(property "$work/$other.msi" UpgradeCode)" == "$upgrade_code" ]] ||
      fail "the UpgradeCode changed in the $other build"
  done
  [[ "$(property "$same" ProductCode)" == "$product_code" ]] ||
    fail "a rebuild of $version has another ProductCode"
  [[ "$(table "$same" Component | cut -f1,2 | sort)" == "$(table "$msi" Component | cut -f1,2 | sort)" ]] ||
    fail "component GUIDs differ between two builds of $version"
  next_code="$(property "$next_msi" ProductCode)"
  [[ "$next_code" =~ ^\{[0-9A-F-]{36}\}$ && "$next_code" != "$product_code" ]] ||
    fail "the ProductCode of $next is '$next_code'"
  [[ "$(property "$next_msi" ProductVersion)" == "$next" ]] || fail "ProductVersion of $next"

  # Versions Windows Installer cannot tell apart, and wixl's warnings, fail.
  for bad in "${fact[version3]}.1" "${version%%.*}.256.0" "x.y"; do
    ! build_msi "$bad" "$work/bad.msi" || fail "version $bad was accepted"
    [[ ! -e "$work/bad.msi" ]] || fail "version $bad left a package"
  done
  sed 's/<Package /<Package Platform="x64" /' "${fact[root]}/packaging/korekta-bloku.wxs" >"$work/warns.wxs"
  ! build_msi "$version" "$work/warns.msi" "$work/warns.wxs" || fail "a wixl warning did not fail the build"
  grep -qi "warning" "$work/warns.msi.out" || fail "the failed build did not show wixl's warning"
  [[ ! -e "$work/warns.msi" ]] || fail "a build with a warning left a package"
}

# --- Phases under wine -----------------------------------------------------------

# The package's wine (for x86 the 32-bit one, whose chroot is entered here
# or through a caller's hold, build/wine32-chroot.hold), the isolated prefix
# in WORK, and its server.
wine_start() {
  if [[ "${fact[arch]}" == x86 ]]; then
    wine_select 32
    wine32_enter
  else
    wine_select 64
  fi
  wine_isolated "${fact[work]}"
  [[ "$WINEPREFIX" == "${fact[prefix]}" && "$HOME" == "${fact[home]}" ]] ||
    fail "wine_isolated made $WINEPREFIX and $HOME, not ${fact[prefix]} and ${fact[home]}"
  wine_server_start >/dev/null
  wine_started=1
}

# The default folder, the cash desk's C:\ZORV, already holds a README.txt,
# zorvcfg.ini and start batch of the desk's own; the package installed
# there locked down, as the management recipes need it.
setup_wine_install_locked_down() {
  local desk="${fact[desk]}"
  mkdir -p "$desk/PPEKK"
  printf 'The cash desk'"'"'s own notes.\r\n' >"$desk/README.txt"
  printf '@ECHO OFF\r\nREM edited at this cash desk\r\nexit /B 1' >"$desk/$batch"
  printf '[GENERAL]\ncfgPass=desk\n' >"$desk/zorvcfg.ini"
  keep_desk_files
  [[ "$(msi_install "${fact[msi]}" install ZORV_LOCKDOWN=1)" == 0 ]] || fail "msiexec /i failed (see ${fact[work]}/install.log)"
}

# Installed locked down into the desk's C:\ZORV: the desk's own files kept
# byte for byte (here and through the upgrade and the uninstall). Wine's
# msi.dll applies no lock table (phase_rights checks its rows), but the
# install must work with them, and the property must reach the installing
# service.
phase_wine_install_locked_down() {
  local desk="${fact[desk]}" product_code="${fact[product_code]}"
  grep -aqx "Property(S): ZORV_LOCKDOWN = 1" <(tr -d '\r' <"${fact[work]}/install.log") ||
    fail "ZORV_LOCKDOWN=1 did not reach the installing service (see ${fact[work]}/install.log)"
  expect_programs "$desk"
  expect_kept "$desk" install
  # Exactly the package's files and the desk's own (the PPEKK folder too).
  [[ "$(find "$desk" -mindepth 1 -printf '%P\n' | sort)" == \
     "$(printf '%s\n' "${programs[@]}" PPEKK "$batch" README.txt zorvcfg.ini | sort)" ]] ||
    fail "the install folder holds more than the package and the desk's files: $(find "$desk" -mindepth 1)"
  [[ "$(shortcuts)" == 1 ]] || fail "no Start-menu shortcut"
  [[ "$(uninstall_entries)" == "$product_code" ]] || fail "the uninstall entries are: $(uninstall_entries)"
  [[ "$(entry_value "$product_code" DisplayVersion)" == "${fact[version3]}" ]] || fail "the entry's version"
  [[ "$(entry_value "$product_code" Publisher)" == Zorv ]] || fail "the entry's publisher"
  [[ "$(entry_value "$product_code" InstallLocation)" == "C:\\ZORV\\" ]] ||
    fail "the entry's install location: $(entry_value "$product_code" InstallLocation)"
  expect_remembered "C:\\ZORV\\"
  cmp -s "${fact[drive_c]}/windows/Installer/$product_code/${fact[icon]}" "${fact[root]}/src/app/resources/korekta-bloku.ico" ||
    fail "Apps & features does not show our icon"
}

# The event source as the install registered it.
phase_wine_event_source_installed() {
  [[ "$(event_values)" == "$(printf '%s\n%s' 'C:\ZORV\korekta.exe' 'dword:00000007')" ]] ||
    fail "the event source after the install: $(event_values)"
}

# The vendor's library placed beside the installed programs, as at a desk.
setup_wine_installed_demo() {
  cp "${fact[build]}/bin/FMINTERFACEDLL.DLL" "${fact[desk]}/"
  keep_desk_files
}

# The installed korekta.exe against ppekk-sim, with the vendor DLL
# stand-in; then the desk's files as the programs left them (zorvcfg.ini
# holds the host now) are what the phases after it keep.
phase_wine_installed_demo() {
  local desk="${fact[desk]}" work="${fact[work]}" out
  demo_sim_start "${fact[build]}/bin/ppekk-sim.exe" 127.0.0.1:0 "$work" || fail "ppekk-sim did not start"
  out="$(demo_get_error "$desk/korekta.exe" 2>"$work/korekta.err")" ||
    fail "the installed korekta.exe failed: $(cat "$work/korekta.err")"
  [[ "$out" == "$demo_record" ]] || fail "the installed korekta.exe printed '$out'"
  demo_sim_stop
  grep -q "^host=127.0.0.1:$demo_port$" "$desk/zorvcfg.ini" || fail "korekta.exe wrote no host into the desk's zorvcfg.ini"
  grep -q "^cfgPass=desk$" "$desk/zorvcfg.ini" || fail "korekta.exe lost the desk's keys in zorvcfg.ini"
  keep_desk_files
}

# The upgrade to the next version.
setup_wine_upgrade() {
  ensure_package "${fact[next]}" "${fact[next_msi]}"
  [[ "$(msi_install "${fact[next_msi]}" upgrade)" == 0 ]] || fail "the upgrade failed (see ${fact[work]}/upgrade.log)"
}

# Upgraded in place: one entry, the files kept.
phase_wine_upgrade() {
  local desk="${fact[desk]}" next_code
  next_code="$(property "${fact[next_msi]}" ProductCode)"
  expect_programs "$desk"
  expect_kept "$desk" upgrade FMINTERFACEDLL.DLL
  [[ "$(uninstall_entries)" == "$next_code" ]] || fail "after the upgrade the entries are: $(uninstall_entries)"
  [[ "$(entry_value "$next_code" DisplayVersion)" == "${fact[next]}" ]] || fail "the upgraded entry's version"
  [[ "$(shortcuts)" == 1 ]] || fail "the upgrade left $(shortcuts) shortcuts"
}

# The downgrade: refused (1603), the newer version stays.
phase_wine_downgrade() {
  local rc next_code
  next_code="$(property "${fact[next_msi]}" ProductCode)"
  rc="$(msi_install "${fact[msi]}" downgrade)"
  [[ "$rc" == $((1603 & 255)) ]] || fail "the downgrade exited with $rc"
  # Wine logs no launch condition's text; the table holds it (phase_upgrade_rules).
  grep -aqx "Property(S): WIX_DOWNGRADE_DETECTED = $next_code" <(tr -d '\r' <"${fact[work]}/downgrade.log") ||
    fail "the downgrade's log does not name the newer version"
  [[ "$(uninstall_entries)" == "$next_code" ]] || fail "after the downgrade the entries are: $(uninstall_entries)"
  expect_programs "${fact[desk]}"
}

# The uninstall.
setup_wine_uninstall() {
  [[ "$(run_msiexec /x "$(wine_path "${fact[next_msi]}")" /qn /l*v "$(wine_path "${fact[work]}/uninstall.log")")" == 0 ]] ||
    fail "msiexec /x failed (see ${fact[work]}/uninstall.log)"
}

# Uninstalled: the programs, shortcut and entry go; the cash desk's files
# stay.
phase_wine_uninstall() {
  local desk="${fact[desk]}"
  expect_no_programs "$desk"
  expect_kept "$desk" uninstall FMINTERFACEDLL.DLL
  [[ -z "$(uninstall_entries)" ]] || fail "the uninstall left the entry $(uninstall_entries)"
  [[ "$(shortcuts)" == 0 ]] || fail "the uninstall left the shortcut"
  [[ -z "$(key_value "${fact[view]}\\Zorv\\KorektaBloku" InstallDir)" ]] || fail "the uninstall left the remembered folder"
  [[ -z "$(event_values | tr -d '\n')" ]] || fail "the uninstall left the event source: $(event_values)"
  ! "${wine[@]}" reg query "HKLM\\$event_key" </dev/null >/dev/null 2>&1 || fail "the uninstall left the event source's key"
}

# Another folder, and upgrades that stay or move: INSTALLDIR with a space
# and Slovak letters, where no start batch is yet: the package's is
# installed, and stays when the programs go; an upgrade without INSTALLDIR
# stays there, one with it moves the programs. Leaves nothing installed.
phase_wine_install_elsewhere() {
  local drive_c="${fact[drive_c]}" work="${fact[work]}" after_msi="${fact[after_msi]}"
  local slovak='Pokladňa 2/Korekta Účtenky' other='Korekta Bloku' product_code="${fact[product_code]}"
  ensure_package "${fact[next]}" "${fact[next_msi]}"
  ensure_package "${fact[after]}" "$after_msi"
  [[ "$(msi_install "${fact[msi]}" installdir "INSTALLDIR=$(windir "$slovak")")" == 0 ]] ||
    fail "msiexec /i INSTALLDIR= failed (see $work/installdir.log)"
  expect_programs "$drive_c/$slovak"
  expect_batch "$drive_c/$slovak" install
  [[ "$(entry_value "$product_code" InstallLocation)" == "$(windir "$slovak")\\" ]] ||
    fail "the entry's install location: $(entry_value "$product_code" InstallLocation)"
  expect_remembered "$(windir "$slovak")\\"
  [[ "$(msi_install "${fact[next_msi]}" upgrade-stays)" == 0 ]] ||
    fail "the upgrade without INSTALLDIR failed (see $work/upgrade-stays.log)"
  expect_programs "$drive_c/$slovak"
  expect_no_programs "${fact[desk]}"
  [[ "$(msi_install "$after_msi" upgrade-moves "INSTALLDIR=$(windir "$other")")" == 0 ]] ||
    fail "the upgrade with INSTALLDIR failed (see $work/upgrade-moves.log)"
  expect_programs "$drive_c/$other"
  expect_no_programs "$drive_c/$slovak"
  expect_batch "$drive_c/$slovak" "the programs moved away"
  [[ "$(run_msiexec /x "$(wine_path "$after_msi")" /qn)" == 0 ]] || fail "msiexec /x failed"
  expect_no_programs "$drive_c/$other"
  expect_batch "$drive_c/$other" uninstall
  [[ -z "$(uninstall_entries)" ]] || fail "the last uninstall left the entry $(uninstall_entries)"
}

# FILE SECTION KEY: the key's value in an ini file; nothing when it has
# none.
ini_value() {
  tr -d '\r' <"$1" | awk -v s="[$2]" -v k="$3" '/^\[/ { in_s = ($0 == s); next }
    in_s && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }'
}
# The section of a key that a property sets.
section_of() { case "$1" in host|localhost) echo TCP ;; startupDelay) echo PPEKK ;; *) echo GENERAL ;; esac; }
# DIR WHEN KEY=VALUE...: DIR's zorvcfg.ini holds each KEY with VALUE.
expect_settings() {
  local dir="$1" when="$2" pair key
  for pair in "${@:3}"; do
    key="${pair%%=*}"
    [[ "$(ini_value "$dir/zorvcfg.ini" "$(section_of "$key")" "$key")" == "${pair#*=}" ]] ||
      fail "after $when, zorvcfg.ini does not hold $pair: $(tr -d '\r' <"$dir/zorvcfg.ini" 2>&1)"
  done
}
# PACKAGE LOG [PROPERTY=VALUE...]: a repair of the installed PACKAGE with
# those properties (Windows Installer's form that takes properties); its
# exit code.
msi_repair() { msi_install "$1" "$2" REINSTALL=ALL REINSTALLMODE=omus "${@:3}"; }

# Exit codes of msiexec under wine (the low 8 bits): a failed install is
# 1603 on Windows; wine's msi.dll ends one whose program (WriteZorvcfgIni)
# failed with 1627 instead, and one refused by an error custom action with
# 1603.
readonly failed_by_program=$((1627 & 255)) failed_by_error=$((1603 & 255))

# FILE ACTION: msiexec's log shows ACTION failing.
action_failed() { tr -d '\r' <"$1" | grep -aqE "^Action ended [0-9:]+: $2\. Return value 0\.$"; }
# LOG ACTION: the install logged to WORK/LOG.log ended in ACTION, which
# failed (wine's log; on Windows the error's own line comes with it: 1722
# with the action's command, or the refusal's text).
expect_failed_in() {
  local log="${fact[work]}/$1.log"
  # Wine's msiexec may be gone before its log is complete.
  wait_until 10 action_failed "$log" "$2" || fail "the log does not show $2 failing (see $log)"
  ! tr -d '\r' <"$log" | grep -aqE "^Action ended [0-9:]+: InstallFinalize\. Return value 1\.$" ||
    fail "the install went on after $2 failed (see $log)"
}

# The settings given at install, into a folder with a blank in its name
# and no zorvcfg.ini yet: a fresh install writes the file with them (and no
# journal); an upgrade without them keeps the desk's file byte for byte;
# a repair or an upgrade with one key changes that key's line alone; every
# refused value (by config set's checks, or holding a backslash) fails the
# install, with the failing action in the log, and leaves the file as it
# was; so does a value with a blank, which config set must receive as one
# argument (split, it would set the host); a fresh install with a refused
# value leaves no zorvcfg.ini; an uninstall, even given a property, keeps
# the file; an upgrade with a refused value keeps it too. A quote, which
# wine's msiexec takes off every command line, is given in a copy of the
# package that holds the property itself. Leaves nothing registered (wine
# does not roll a failed upgrade back: the old version stays removed).
phase_wine_settings() {
  local drive_c="${fact[drive_c]}" work="${fact[work]}" next_msi="${fact[next_msi]}" after_msi="${fact[after_msi]}"
  local dir="${fact[drive_c]}/Kasa 3" win='C:\Kasa 3' kept="${fact[work]}/settings-kept.ini" quoted="${fact[work]}/quoted.msi"
  local rc i log value rc_wanted action
  ensure_package "${fact[next]}" "$next_msi"
  ensure_package "${fact[after]}" "$after_msi"
  rc="$(msi_install "${fact[msi]}" settings-install "INSTALLDIR=$win" ZORV_HOST=10.1.2.3:30001 ZORV_LOCALHOST=0 \
        ZORV_STARTUPDELAY=2500 ZORV_DEVNUM=4 ZORV_ROWNUM=2)"
  [[ "$rc" == 0 ]] || fail "the install with settings exited with $rc (see $work/settings-install.log)"
  expect_programs "$dir"
  expect_settings "$dir" "the fresh install" host=10.1.2.3:30001 localhost=0 startupDelay=2500 devNum=4 rowNum=2

  # The desk's own key and bytes: a password with a Windows-1250 letter.
  sed -i $'/^barcodeParams=/a cfgPass=desk\x9a' "$dir/zorvcfg.ini"
  grep -q $'^cfgPass=desk\x9a$' "$dir/zorvcfg.ini" || fail "no [GENERAL] barcodeParams line in zorvcfg.ini to add the password after"
  cp "$dir/zorvcfg.ini" "$kept"
  rc="$(msi_install "$next_msi" settings-upgrade)"
  [[ "$rc" == 0 ]] || fail "the upgrade without settings exited with $rc"
  expect_programs "$dir"
  cmp -s "$dir/zorvcfg.ini" "$kept" || fail "the upgrade without settings changed zorvcfg.ini: $(diff "$kept" "$dir/zorvcfg.ini")"

  rc="$(msi_repair "$next_msi" settings-repair ZORV_HOST=kasa-3.example:30002)"
  [[ "$rc" == 0 ]] || fail "the repair with ZORV_HOST exited with $rc (see $work/settings-repair.log)"
  [[ "$(diff "$kept" "$dir/zorvcfg.ini" | grep '^[<>]')" == $'< host=10.1.2.3:30001\n> host=kasa-3.example:30002' ]] ||
    fail "the repair with ZORV_HOST changed: $(diff "$kept" "$dir/zorvcfg.ini")"
  cp "$dir/zorvcfg.ini" "$kept"

  # Refused, at a repair: the value, the exit code, the action that fails.
  local -a refused=(
    'ZORV_DEVNUM=abc'                "$failed_by_program" WriteZorvcfgIni
    'ZORV_STARTUPDELAY=120001'       "$failed_by_program" WriteZorvcfgIni
    'ZORV_LOCALHOST=2'               "$failed_by_program" WriteZorvcfgIni
    'ZORV_HOST=10.1.2.3'             "$failed_by_program" WriteZorvcfgIni
    'ZORV_DEVNUM=5 host=10.9.9.9:9'  "$failed_by_program" WriteZorvcfgIni
    "ZORV_DEVNUM=5\\"                 "$failed_by_error"   RefuseSetting_ZORV_DEVNUM
  )
  for ((i = 0; i < ${#refused[@]}; i += 3)); do
    value="${refused[i]}" rc_wanted="${refused[i + 1]}" action="${refused[i + 2]}" log="settings-refused-$((i / 3))"
    # With a good value beside it, which is not written either.
    rc="$(msi_repair "$next_msi" "$log" ZORV_ROWNUM=7 "$value")"
    [[ "$rc" == "$rc_wanted" ]] || fail "the repair with $value exited with $rc, not $rc_wanted (see $work/$log.log)"
    expect_failed_in "$log" "$action"
    cmp -s "$dir/zorvcfg.ini" "$kept" || fail "the refused $value changed zorvcfg.ini: $(diff "$kept" "$dir/zorvcfg.ini")"
    expect_programs "$dir"
  done

  rc="$(msi_install "$after_msi" settings-upgrade-one ZORV_DEVNUM=9)"
  [[ "$rc" == 0 ]] || fail "the upgrade with ZORV_DEVNUM exited with $rc (see $work/settings-upgrade-one.log)"
  [[ "$(diff "$kept" "$dir/zorvcfg.ini" | grep '^[<>]')" == $'< devNum=4\n> devNum=9' ]] ||
    fail "the upgrade with ZORV_DEVNUM=9 changed: $(diff "$kept" "$dir/zorvcfg.ini")"
  cp "$dir/zorvcfg.ini" "$kept"

  rc="$(run_msiexec /x "$(wine_path "$after_msi")" /qn /l*v "$(wine_path "$work/settings-uninstall.log")" ZORV_DEVNUM=11)"
  [[ "$rc" == 0 ]] || fail "the uninstall exited with $rc"
  expect_no_programs "$dir"
  cmp -s "$dir/zorvcfg.ini" "$kept" || fail "the uninstall changed zorvcfg.ini: $(diff "$kept" "$dir/zorvcfg.ini")"
  [[ ! -e "$dir/korekta-bloku.log" ]] || fail "korekta.exe wrote a journal at install: $(cat "$dir/korekta-bloku.log")"

  # A quote: the package's copy with ZORV_DEVNUM='5" "host=10.9.9.9:9', which
  # unguarded would pass "devNum=5" "host=10.9.9.9:9", both taken.
  cp "${fact[msi]}" "$quoted"
  msibuild "$quoted" -q "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('ZORV_DEVNUM', '5\" \"host=10.9.9.9:9')" >/dev/null ||
    fail "the package's copy with a quote could not be made"
  rc="$(msi_install "$quoted" settings-quote "INSTALLDIR=$win")"
  [[ "$rc" == "$failed_by_error" ]] || fail "the install with a quote exited with $rc (see $work/settings-quote.log)"
  expect_failed_in settings-quote RefuseSetting_ZORV_DEVNUM
  cmp -s "$dir/zorvcfg.ini" "$kept" || fail "the quote changed zorvcfg.ini: $(diff "$kept" "$dir/zorvcfg.ini")"
  # Without its refusal, the quote ends the argument early: the host
  # arrives as an argument of its own. (The copy is uninstalled again.)
  msibuild "$quoted" -q "DELETE FROM \`InstallExecuteSequence\` WHERE \`Action\` = 'RefuseSetting_ZORV_DEVNUM'" >/dev/null ||
    fail "the refusal could not be taken out of the copy"
  rc="$(msi_install "$quoted" settings-unguarded 'INSTALLDIR=C:\Kasa 5')"
  [[ "$rc" == 0 && "$(ini_value "$drive_c/Kasa 5/zorvcfg.ini" TCP host)" == 10.9.9.9:9 ]] ||
    fail "unguarded, the quote did not add an argument (exit code $rc; see $work/settings-unguarded.log): the test shows nothing"
  [[ "$(run_msiexec /x "$(wine_path "$quoted")" /qn)" == 0 ]] || fail "uninstalling the copy failed"

  # An upgrade with a refused value.
  [[ "$(msi_install "$next_msi" settings-before-refused "INSTALLDIR=$win")" == 0 ]] || fail "installing ${fact[next]} again failed"
  rc="$(msi_install "$after_msi" settings-upgrade-refused ZORV_STARTUPDELAY=-1)"
  [[ "$rc" == "$failed_by_program" ]] || fail "the upgrade with ZORV_STARTUPDELAY=-1 exited with $rc"
  expect_failed_in settings-upgrade-refused WriteZorvcfgIni
  cmp -s "$dir/zorvcfg.ini" "$kept" || fail "the refused upgrade changed zorvcfg.ini: $(diff "$kept" "$dir/zorvcfg.ini")"

  # A fresh install with a refused value writes no zorvcfg.ini.
  rc="$(msi_install "${fact[msi]}" settings-refused-fresh 'INSTALLDIR=C:\Kasa 4' ZORV_HOST=10.1.2.3:30001 ZORV_DEVNUM=x)"
  [[ "$rc" == "$failed_by_program" ]] || fail "the fresh install with ZORV_DEVNUM=x exited with $rc"
  expect_failed_in settings-refused-fresh WriteZorvcfgIni
  [[ ! -e "$drive_c/Kasa 4/zorvcfg.ini" ]] || fail "the refused fresh install left zorvcfg.ini"
  [[ -z "$(uninstall_entries)" ]] || fail "the refused installs left the entries $(uninstall_entries)"
}

# The window's language in the shortcut, in the default folder: a value
# the window does not take is refused and installs nothing; without
# ZORV_LANGUAGE the shortcut has no arguments; ZORV_LANGUAGE=sk gives it
# "--language sk", remembered, which an upgrade without the property keeps
# and one with it changes. Leaves nothing installed.
phase_wine_language() {
  local msi="${fact[msi]}" next_msi="${fact[next_msi]}" after_msi="${fact[after_msi]}" work="${fact[work]}" rc
  ensure_package "${fact[next]}" "$next_msi"
  ensure_package "${fact[after]}" "$after_msi"
  rc="$(msi_install "$msi" language-refused ZORV_LANGUAGE=xx)"
  [[ "$rc" == $((1603 & 255)) ]] || fail "ZORV_LANGUAGE=xx: msiexec exited with $rc (see $work/language-refused.log)"
  [[ -z "$(uninstall_entries)" && "$(shortcuts)" == 0 ]] || fail "ZORV_LANGUAGE=xx installed something"

  [[ "$(msi_install "$msi" language-none)" == 0 ]] || fail "the install without ZORV_LANGUAGE failed"
  expect_language "" "" "without ZORV_LANGUAGE"
  [[ "$(run_msiexec /x "$(wine_path "$msi")" /qn)" == 0 ]] || fail "msiexec /x failed"

  [[ "$(msi_install "$msi" language-sk ZORV_LANGUAGE=sk)" == 0 ]] || fail "the install with ZORV_LANGUAGE=sk failed"
  grep -aqx "Property(S): ZORV_LANGUAGE = sk" <(tr -d '\r' <"$work/language-sk.log") ||
    fail "ZORV_LANGUAGE=sk did not reach the installing service (see $work/language-sk.log)"
  expect_language "--language sk" sk "ZORV_LANGUAGE=sk"
  [[ "$(msi_install "$next_msi" language-kept)" == 0 ]] || fail "the upgrade without ZORV_LANGUAGE failed"
  expect_language "--language sk" sk "an upgrade without ZORV_LANGUAGE"
  [[ "$(msi_install "$after_msi" language-changed ZORV_LANGUAGE=auto)" == 0 ]] ||
    fail "the upgrade with ZORV_LANGUAGE=auto failed"
  expect_language "--language auto" auto "an upgrade with ZORV_LANGUAGE=auto"
  [[ "$(uninstall_entries)" == "$(property "$after_msi" ProductCode)" ]] ||
    fail "after the upgrades the entries are: $(uninstall_entries)"

  [[ "$(run_msiexec /x "$(wine_path "$after_msi")" /qn)" == 0 ]] || fail "msiexec /x failed"
  [[ "$(shortcuts)" == 0 ]] || fail "the uninstall left the shortcut"
  language_unset || fail "the uninstall left the remembered language"
}

# Nothing written into HOME.
phase_wine_home_untouched() {
  [[ -z "$(find "${fact[home]}" -mindepth 1 -print -quit)" ]] ||
    fail "wine wrote into the home folder: $(find "${fact[home]}" -mindepth 1 | head -n 5)"
}

# --- Running them --------------------------------------------------------------------

# NAME: its setup, when it has one, then its checks.
run_phase() {
  if declare -F "setup_$1" >/dev/null; then "setup_$1"; fi
  "phase_$1"
}

# NAME: the prefix brought to where the phases under wine before NAME
# leave it: their setups, without their checks.
wine_setups_before() {
  local p
  for p in "${wine_phases[@]}"; do
    [[ "$p" != "$1" ]] || return 0
    if declare -F "setup_$p" >/dev/null; then "setup_$p"; fi
  done
}

is_one_of() {
  local name="$1" p
  shift
  for p in "$@"; do [[ "$p" != "$name" ]] || return 0; done
  return 1
}

cleanup() {
  demo_sim_stop
  if ((wine_started)); then wine_server_stop; fi
  # The 32-bit wine's chroot, when this check entered it.
  wine32_leave
  [[ -n "${fact[work]:-}" ]] || return 0
  # The prefix is large; msiexec's logs stay for a failed run.
  rm -rf "${fact[prefix]}"
  [[ -n "$keep_work" ]] || rm -rf "${fact[work]}"
}

usage() {
  echo "usage: scripts/check-msi.sh BUILD [--wine | --phase NAME] | --list" >&2
  exit 2
}

main() {
  local build mode name p
  [[ "${1:-}" != --list ]] || { printf '%s\n' "${static_phases[@]}" "${wine_phases[@]}"; return 0; }
  (($# >= 1)) || usage
  build="$1" mode="${2:-}" name="${3:-}"
  case "$mode" in
    ''|--wine) (($# <= 2)) || usage ;;
    --phase)
      (($# == 3)) || usage
      is_one_of "$name" "${static_phases[@]}" "${wine_phases[@]}" ||
        { echo "check-msi: no phase '$name' (scripts/check-msi.sh --list)" >&2; exit 2; }
      ;;
    *) usage ;;
  esac

  trap cleanup EXIT
  # Not in a command substitution, whose failures its caller judges.
  trap '(( BASH_SUBSHELL )) || { keep_work=1; echo "check-msi: failed at line $LINENO; logs in ${fact[work]:-?}" >&2; }' ERR
  gather_facts "$build"
  readonly fact

  if [[ "$mode" == --phase ]]; then
    if is_one_of "$name" "${wine_phases[@]}"; then
      wine_start
      wine_setups_before "$name"
    fi
    run_phase "$name"
    echo "check-msi: $(basename "${fact[msi]}") ok (phase $name)"
    return 0
  fi
  for p in "${static_phases[@]}"; do run_phase "$p"; done
  if [[ "$mode" != --wine ]]; then
    echo "check-msi: $(basename "${fact[msi]}") ok (static)"
    return 0
  fi
  wine_start
  for p in "${wine_phases[@]}"; do run_phase "$p"; done
  echo "check-msi: $(basename "${fact[msi]}") ok (static, and under wine: ${fact[arch]})"
}

main "$@"
