#!/usr/bin/env bash
# Checks the Windows Installer package that `cpack --preset win32|win64`
# made in BUILD/package, and builds two more from its files (the same
# version again, and the next patch version) to compare with it.
#
#   scripts/check-msi.sh BUILD [--wine]
#
# Static checks (msitools): what the package installs, its architecture,
# version, product and upgrade codes, component GUIDs, shortcut, icon, the
# read-me and the start batch, the window's language (ZORV_LANGUAGE), that
# no custom action runs code; a build that makes wixl warn fails. In phases of their own: the version identity
# (each program's version resource and manifest, read back, and the File
# and Property tables), the rights the package sets (MsiLockPermissionsEx,
# its check shown to fail on planted faults first), and the paths that the
# README and the read-me's recipes name, against the package's tables.
# Each check is a phase of its own (phase_*), run in order at the end.
#
# --wine installs, runs, upgrades, downgrades and uninstalls under wine on a
# prefix of its own, with winemenubuilder off and HOME pointed at an empty
# folder that must stay empty: the x64 package under wine64, the x86 one
# under the 32-bit wine of scripts/wine32.sh (64-bit Windows with its 32-bit
# registry view), entered here unless the caller has entered it.
# -E: the ERR trap below also fires inside the phases (the functions).
set -eEuo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/wine.sh"
source "$root/scripts/demo.sh"
source "$root/scripts/cpack-var.sh"
build="$(realpath "$1")"
mode="${2:-}"
keep_work=
fail() {
  echo "check-msi: $*" >&2
  [[ -d "${work:-}" ]] && keep_work=1 && echo "check-msi: logs in $work" >&2
  exit 1
}

version="$(cpack_var "$build" CPACK_PACKAGE_VERSION)"
arch="$(cpack_var "$build" CPACK_ZORV_MSI_ARCH)"
[[ -n "$version" && -n "$arch" ]] || fail "$build is no Windows build with a package"
msi="$build/package/korekta-bloku-$version-$arch.msi"
[[ -f "$msi" ]] || fail "$msi is missing (cpack --preset ...)"

# The next version: PATCH + 1 (PATCH 0 when the project's version has none).
IFS=. read -r major minor patch <<<"$version"
patch="${patch:-0}"
version3="$major.$minor.$patch"
next="$major.$minor.$((patch + 1))"
after="$major.$minor.$((patch + 2))"

work="$build/msi-check"
rm -rf "$work"
mkdir -p "$work"
prefix=
cleanup() {
  demo_sim_stop
  if [[ -n "$prefix" ]]; then
    WINEPREFIX="$prefix" wine_server_stop
  fi
  # The 32-bit wine's chroot, when this check entered it.
  ! declare -F wine32_leave >/dev/null || wine32_leave
  # The prefix is large; msiexec's logs stay for a failed run.
  rm -rf "$work/wine"
  [[ -n "$keep_work" ]] || rm -rf "$work"
}
trap cleanup EXIT
# Not in a command substitution, whose failures its caller judges.
trap '(( BASH_SUBSHELL )) || { keep_work=1; echo "check-msi: failed at line $LINENO; logs in $work" >&2; }' ERR

# A table's rows, tab-separated, without msiinfo's three header lines. A
# table with streams (Icon) also leaves them in $work/TABLE/.
table() { (cd "$work" && msiinfo export "$1" "$2") | tr -d '\r' | tail -n +4; }
# A property's value.
property() { table "$1" Property | awk -F'\t' -v p="$2" '$1 == p { print $2 }'; }
# Builds a package of the same programs as another version.
build_msi() {
  cmake -DFILES="$files" -DVERSION="$1" -DARCH="$arch" -DOUTPUT="$2" ${3:+-DWXS="$3"} \
    -P "$root/cmake/ZorvMsi.cmake" >"$2.out" 2>&1
}

# Phase: what the package installs: files, architecture, read-me, folder,
# shortcut, icon, and no custom action that runs code.
phase_installs() {
  # Into the cash desk's folder: the programs, a read-me named after them (a
  # desk's folder may hold a README.txt of its own) and the start batch.
  programs=(korekta.exe korekta-bloku.exe korekta-bloku-readme.txt)
  batch=PPEKK/start_PPEKK.bat
  files="$work/files"
  mkdir -p "$files"
  msiextract -C "$work/extract" "$msi" >/dev/null
  installed="$(find "$work/extract" -type f -printf '%P\n' | sort)"
  expected="$(printf 'ZORV/%s\n' "${programs[@]}" "$batch" | sort)"
  [[ "$installed" == "$expected" ]] || fail "$msi installs:"$'\n'"$installed"
  for f in "${programs[@]}"; do cp "$work/extract/ZORV/$f" "$files/"; done
  [[ "$(table "$msi" File | cut -f3 | sed 's/^.*|//' | sort)" == \
     "$(printf '%s\n' "${programs[@]}" start_PPEKK.bat | sort)" ]] ||
    fail "the File table is not exactly the two programs, the read-me and the start batch"

  # The start batch: the bytes the launcher writes, from their one source;
  # permanent (16) and never overwritten (128), so that a desk's own batch is
  # neither replaced nor removed.
  cmp -s "$work/extract/ZORV/$batch" "$root/src/ppekk/start_PPEKK.bat" ||
    fail "$batch differs from src/ppekk/start_PPEKK.bat"
  batch_attributes="$(table "$msi" Component | awk -F'\t' '$1 == "StartBatch" { print $4 }')"
  (( batch_attributes & 16 && batch_attributes & 128 )) ||
    fail "the start batch's component is not permanent and never overwritten (attributes '$batch_attributes')"

  # The registry view a package of this architecture writes on 64-bit Windows,
  # and the other one (an x86 package's keys go under WOW6432Node).
  case "$arch" in
    x86) template='Intel;1033'; pe='PE32 executable'; view='Software\WOW6432Node'; other_view='Software' ;;
    x64) template='x64;1033'; pe='PE32+ executable'; view='Software'; other_view='Software\WOW6432Node' ;;
    *) fail "unknown architecture $arch" ;;
  esac
  msiinfo suminfo "$msi" | tr -d '\r' | grep -qx "Template: $template" ||
    fail "the template is not $template"
  for f in korekta.exe korekta-bloku.exe; do
    file -b "$files/$f" | grep -q "^$pe" || fail "$f is not a $pe: $(file -b "$files/$f")"
  done

  # The read-me: the repository's, CR LF throughout, naming this version.
  readme="$files/korekta-bloku-readme.txt"
  cmp -s "$readme" "$root/packaging/README.txt" ||
    fail "korekta-bloku-readme.txt differs from packaging/README.txt"
  [[ "$(grep -c $'\r$' "$readme")" == "$(wc -l <"$readme")" &&
     "$(tail -c 1 "$readme" | od -An -tx1)" == " 0a" ]] || fail "the read-me has a line without CR LF"
  head -n 1 "$readme" | grep -qx $'Korekta Bloku '"$version"$'\r' ||
    fail "the read-me is not titled Korekta Bloku $version"
  grep -q "korekta-bloku-$version-x86.msi" "$readme" ||
    fail "the read-me does not name korekta-bloku-$version-x86.msi"

  # Version, per-machine, the default folder, shortcut, icon.
  [[ "$(property "$msi" ProductVersion)" == "$version3" ]] || fail "ProductVersion is not $version3"
  [[ "$(property "$msi" ALLUSERS)" == 1 ]] || fail "not a per-machine package"
  table "$msi" Directory | grep -qx $'INSTALLDIR\tWindowsVolume\tZORV' &&
    table "$msi" Directory | grep -qx $'PPEKKDIR\tINSTALLDIR\tPPEKK' ||
    fail "the default folder is not [WindowsVolume]ZORV with PPEKK in it"
  table "$msi" Shortcut | awk -F'\t' '$2 == "ProgramMenuFolder" && $3 == "Korekta Bloku" && $5 == "[#korekta_bloku.exe]"' |
    grep -q . || fail "no Start-menu shortcut to korekta-bloku.exe"
  icon="$(property "$msi" ARPPRODUCTICON)"
  table "$msi" Icon | cut -f1 | grep -qx "$icon" &&
    cmp -s "$work/Icon/Icon.$icon" "$root/src/app/resources/korekta-bloku.ico" ||
    fail "Apps & features gets no icon, or not ours"
  # No custom action runs a program at all (nor one that changes rights):
  # the only rights the package sets are its lock table's (below).
  ! table "$msi" CustomAction | grep -qiE 'icacls|cacls|takeown|setacl|/grant|\.exe' ||
    fail "a custom action runs a program: $(table "$msi" CustomAction | grep -iE 'icacls|cacls|takeown|setacl|/grant|\.exe')"
  # The custom action types that run a DLL, a program or a script (the low
  # six bits of the type); only setting a property or a folder remains.
  [[ -z "$(table "$msi" CustomAction | awk -F'\t' '{ t = $2 % 64 }
        t ~ /^(1|2|5|6|17|18|21|22|34|37|38|50|53|54)$/')" ]] ||
    fail "a custom action runs code"
}

# Phase: the event source's registry rows.
phase_event_source_rows() {
  # Exactly its two values under its key: the message file, korekta.exe by
  # its installed path, and the kinds it reports, error, warning and
  # information (REG_DWORD 7, "#7").
  event_key='SYSTEM\CurrentControlSet\Services\EventLog\Application\Korekta Bloku'
  [[ "$(table "$msi" Registry | key="$event_key" awk -F'\t' '$2 == 2 && $3 == ENVIRON["key"] { print $4 "=" $5 "=" $6 }' | sort)" == \
     "$(printf '%s\n' 'EventMessageFile=[#korekta.exe]=EventSource' 'TypesSupported=#7=EventSource')" ]] ||
    fail "the event source's registry rows are: $(table "$msi" Registry)"
}

# Phase: what upgrades rely on: 64-bit components in the x64 package, the old
# version removed first, a downgrade refused.
phase_upgrade_rules() {
  # The x64 package's components are 64-bit ones (registry view included).
  [[ "$(table "$msi" Component | awk -F'\t' -v want="$([[ $arch == x64 ]] && echo 256 || echo 0)" \
        'int($4 / 256) % 2 * 256 != want' | wc -l)" == 0 ]] || fail "a component's bitness is not $arch"

  # The old version goes before the new one is installed.
  sequence() { table "$msi" InstallExecuteSequence | awk -F'\t' -v a="$1" '$1 == a { print $3 }'; }
  (( $(sequence InstallValidate) < $(sequence RemoveExistingProducts) &&
     $(sequence RemoveExistingProducts) < $(sequence InstallInitialize) )) ||
    fail "RemoveExistingProducts is not between InstallValidate and InstallInitialize"

  # An older package than the installed one is refused, saying why.
  table "$msi" LaunchCondition | awk -F'\t' '$1 == "NOT WIX_DOWNGRADE_DETECTED" && $2 ~ /^A newer version of Korekta Bloku is already installed\./' |
    grep -q . || fail "no refusal of a downgrade with a message"
}

# Phase: the version identity of every shipped file and of the File table.
phase_version_identity() {
  # Every program the package installs, and every file the build ships (the
  # demo's too), carries the project's version in its version resource, read
  # back as Windows reads it; korekta.exe's manifest runs it as the invoker.
  # Windows Installer compares the programs by the File table's versions
  # (wixl leaves them empty; cmake/ZorvMsi.cmake fills them), which a
  # versioned file has no MsiFileHash row beside.
  file_version="$version3.0"
  python3 "$root/scripts/pe-identity.py" "$file_version" "$files/korekta-bloku.exe" "$build/bin/korekta-bloku.exe" \
    "$build/bin/ppekk-sim.exe" "$build/bin/FMINTERFACEDLL.DLL" \
    --manifest "$files/korekta.exe" "$build/bin/korekta.exe" >"$work/identity.txt" ||
    fail "the version identity: $(cat "$work/identity.txt")"
  for key in korekta.exe korekta_bloku.exe; do
    [[ "$(table "$msi" File | awk -F'\t' -v k="$key" '$1 == k { print $5 "/" $6 }')" == "$file_version/1033" ]] ||
      fail "the File table gives $key the version '$(table "$msi" File | awk -F'\t' -v k="$key" '$1 == k { print $5 }')', not $file_version"
    ! table "$msi" MsiFileHash | cut -f1 | grep -qx "$key" || fail "$key, a versioned file, has an MsiFileHash row"
  done
  msiinfo suminfo "$msi" | tr -d '\r' | grep -qx 'Version: 500 (1f4)' ||
    fail "the package does not ask for Windows Installer 5.0 (InstallerVersion 500), which MsiLockPermissionsEx needs"
}

# Phase: the rights the package sets, its check first shown to fail.
phase_rights() {
  # A lock's SDDL: owner Administrators, a protected DACL, and no right for
  # any account but SYSTEM and Administrators beyond reading and running
  # (OWNER RIGHTS, held to the same, included).
  sddl_locks_down() {
    local sddl="$1" dacl aces ace sid rights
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
  # The package's lock rows: one a file, always; the install folder's only
  # with ZORV_LOCKDOWN=1; never LockPermissions beside them (error 1941).
  check_locks() {
    local m="$1" rows key why
    (cd "$work" && msiinfo tables "$m") | grep -qx LockPermissions && { echo "it has a LockPermissions table too"; return 1; }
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
  # The check first fails on faults planted in copies: Users given full
  # control of a file, an unprotected DACL on the folder, a lock row gone.
  plant() {
    cp "$msi" "$work/planted-$1.msi"
    msibuild "$work/planted-$1.msi" -q "$2" >/dev/null || fail "planting '$1' failed"
    if why="$(check_locks "$work/planted-$1.msi")"; then fail "the lock check passed with $1 planted"; fi
    [[ "$why" == *"$3"* ]] || fail "the lock check did not name $1: $why"
  }
  plant users-full "UPDATE \`MsiLockPermissionsEx\` SET \`SDDLText\` = 'O:BAG:SYD:PAI(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;BU)' WHERE \`LockObject\` = 'korekta.exe'" \
    "BU may more than read and run"
  plant unprotected "UPDATE \`MsiLockPermissionsEx\` SET \`SDDLText\` = 'O:BAG:SYD:AI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)' WHERE \`LockObject\` = 'INSTALLDIR'" \
    "not protected"
  plant row-gone "DELETE FROM \`MsiLockPermissionsEx\` WHERE \`LockObject\` = 'korekta_bloku.exe'" \
    "no unconditional lock row for the file korekta_bloku.exe"
  why="$(check_locks "$msi")" || fail "the package's rights: $why"
}

# Phase: the recipes' paths against the package's tables.
phase_recipes() {
  # Every path to korekta.exe that the README's and the read-me's recipes
  # name is where the package installs it by default ([WindowsVolume] is C:\),
  # and every recipe line that runs it asks for no recovery.
  # A long name, without the short one before a "|".
  long_name() { sed 's/^.*|//'; }
  default_dir="$(table "$msi" Directory | awk -F'\t' '$1 == "INSTALLDIR" && $2 == "WindowsVolume" { print $3 }' | long_name)"
  installed_at="C:\\${default_dir}\\$(table "$msi" File | awk -F'\t' '$1 == "korekta.exe" { print $3 }' | long_name)"
  # A path in single quotes: 'C:\...\korekta.exe'.
  recipe_path=$'\'C:\\\\[^\']*korekta\\.exe\''
  for doc in "$root/README.md" "$root/packaging/README.txt"; do
    named="$(tr -d '\r' <"$doc" | grep -oE "$recipe_path" | tr -d "'" | sort -u)"
    [[ -n "$named" ]] || fail "$(basename "$doc") names no path to korekta.exe"
    [[ "$named" == "$installed_at" ]] || fail "$(basename "$doc") names $(echo $named), the package installs $installed_at"
    unsafe="$(tr -d '\r' <"$doc" | grep -E "$recipe_path" | grep -v -- "--no-recovery" || true)"
    [[ -z "$unsafe" ]] || fail "$(basename "$doc") runs korekta.exe without --no-recovery: $unsafe"
    grep -q "ZORV_LOCKDOWN=1" "$doc" || fail "$(basename "$doc") does not say that the recipes need ZORV_LOCKDOWN=1"
  done
}

# Phase: the window's language in the tables of the package `$1`
# (ZORV_LANGUAGE): the Start-menu shortcut's arguments come from it, set
# only when it is; it is remembered beside the folder and read back for an
# upgrade, the command line's value winning over the remembered one as
# INSTALLDIR's does; a value the window does not take refuses the install;
# and it reaches the installing service.
phase_language_rows() {
  local m="$1" sequence rows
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
    local keep use set app launch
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
  table "$m" RegLocator | grep -Fqx $'RememberedLanguage\t2\tSoftware\\Zorv\\KorektaBloku\tLanguage\t18' ||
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

# Phase: product, upgrade and component codes across builds; bad versions and
# warnings fail.
phase_codes() {
  build_msi "$version" "$work/same.msi" || fail "rebuilding $version failed: $(cat "$work/same.msi.out")"
  build_msi "$next" "$work/next.msi" || fail "building $next failed: $(cat "$work/next.msi.out")"
  upgrade_code="$(property "$msi" UpgradeCode)"
  product_code="$(property "$msi" ProductCode)"
  [[ "$upgrade_code" =~ ^\{[0-9A-F-]{36}\}$ ]] || fail "UpgradeCode '$upgrade_code'"
  for other in same next; do
    [[ "$(property "$work/$other.msi" UpgradeCode)" == "$upgrade_code" ]] ||
      fail "the UpgradeCode changed in the $other build"
  done
  [[ "$(property "$work/same.msi" ProductCode)" == "$product_code" ]] ||
    fail "a rebuild of $version has another ProductCode"
  [[ "$(table "$work/same.msi" Component | cut -f1,2 | sort)" == "$(table "$msi" Component | cut -f1,2 | sort)" ]] ||
    fail "component GUIDs differ between two builds of $version"
  next_code="$(property "$work/next.msi" ProductCode)"
  [[ "$next_code" =~ ^\{[0-9A-F-]{36}\}$ && "$next_code" != "$product_code" ]] ||
    fail "the ProductCode of $next is '$next_code'"
  [[ "$(property "$work/next.msi" ProductVersion)" == "$next" ]] || fail "ProductVersion of $next"

  # Versions Windows Installer cannot tell apart, and wixl's warnings, fail.
  for bad in "$version3.1" "$major.256.0" "x.y"; do
    ! build_msi "$bad" "$work/bad.msi" || fail "version $bad was accepted"
    [[ ! -e "$work/bad.msi" ]] || fail "version $bad left a package"
  done
  sed 's/<Package /<Package Platform="x64" /' "$root/packaging/korekta-bloku.wxs" >"$work/warns.wxs"
  ! build_msi "$version" "$work/warns.msi" "$work/warns.wxs" || fail "a wixl warning did not fail the build"
  grep -qi "warning" "$work/warns.msi.out" || fail "the failed build did not show wixl's warning"
  [[ ! -e "$work/warns.msi" ]] || fail "a build with a warning left a package"
}

# Phase: under wine: the next-but-one package, an isolated prefix, and the
# helpers of the phases below.
phase_wine_prepare() {
  build_msi "$after" "$work/after.msi" || fail "building $after failed: $(cat "$work/after.msi.out")"
  if [[ "$arch" == x86 ]]; then
    # Rebinds wine and wineserver to the 32-bit wine's chroot; entering
    # reuses the hold of a caller's session (build/wine32-chroot.hold).
    source "$root/scripts/wine32.sh"
    wine32_enter
  fi
  wine_isolated "$work"
  prefix="$WINEPREFIX"
  wine_server_start >/dev/null
  drive_c="$WINEPREFIX/drive_c"
  # msiexec PACKAGE-OR-/x ... : its exit code (wine passes the low 8 bits on).
  msiexec() { local rc=0; "${wine[@]}" msiexec "$@" </dev/null >/dev/null 2>&1 || rc=$?; echo "$rc"; }
  install() { msiexec /i "$(wine_path "$1")" /qn /l*v "$(wine_path "$work/$2.log")" "${@:3}"; }
  # The product codes of the uninstall entries named Korekta Bloku.
  uninstall_entries() {
    "${wine[@]}" reg query "HKLM\\$view\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s </dev/null 2>/dev/null |
      tr -d '\r' | awk '/^HKEY/ { n = split($0, p, "\\"); key = p[n] } /DisplayName +REG_SZ +Korekta Bloku$/ { print key }'
  }
  # A text value of a key under HKLM (nothing when the key is missing). reg
  # query would print it in the console's code page; reg export writes UTF-16.
  key_value() {
    rm -f "$work/entry.reg"
    "${wine[@]}" reg export "HKLM\\$1" "$(wine_path "$work/entry.reg")" /y </dev/null >/dev/null 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$work/entry.reg" | tr -d '\r' |
      sed -n "s/^\"$2\"=\"\(.*\)\"\$/\\1/p" | sed 's/\\\\/\\/g'
  }
  # A text value of an uninstall entry.
  entry_value() { key_value "$view\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" "$2"; }
  # The folder the package remembers for upgrades, in its own registry view
  # only.
  expect_remembered() {
    [[ "$(key_value "$view\\Zorv\\KorektaBloku" InstallDir)" == "$1" ]] ||
      fail "HKLM\\$view\\Zorv\\KorektaBloku holds InstallDir '$(key_value "$view\\Zorv\\KorektaBloku" InstallDir)', not '$1'"
    [[ -z "$(key_value "$other_view\\Zorv\\KorektaBloku" InstallDir)" ]] ||
      fail "the $arch package wrote HKLM\\$other_view\\Zorv\\KorektaBloku"
  }
  shortcuts() { find "$drive_c" -name 'Korekta Bloku.lnk' | wc -l; }
  expect_programs() {
    local dir="$1" f
    for f in "${programs[@]}"; do
      cmp -s "$dir/$f" "$files/$f" || fail "$dir/$f is missing or not the package's"
    done
  }
  expect_no_programs() {
    local dir="$1" f
    for f in "${programs[@]}"; do
      [[ ! -e "$dir/$f" ]] || fail "$dir/$f is still there"
    done
  }
  expect_batch() {
    cmp -s "$1/$batch" "$root/src/ppekk/start_PPEKK.bat" || fail "$1/$batch is not the package's ($2)"
  }
}

# Phase: under wine: installed locked down into the desk's C:\ZORV.
phase_wine_install_locked_down() {
  # Install into the default folder, the cash desk's C:\ZORV, which already
  # holds a README.txt, zorvcfg.ini and start batch of the desk's own: each
  # is kept byte for byte, here and through the upgrade and the uninstall.
  dir="$drive_c/ZORV"
  mkdir -p "$dir/PPEKK"
  printf 'The cash desk'"'"'s own notes.\r\n' >"$dir/README.txt"
  printf '@ECHO OFF\r\nREM edited at this cash desk\r\nexit /B 1' >"$dir/$batch"
  printf '[GENERAL]\ncfgPass=desk\n' >"$dir/zorvcfg.ini"
  mkdir -p "$work/kept"
  cp "$dir/README.txt" "$dir/$batch" "$dir/zorvcfg.ini" "$work/kept/"
  expect_kept() {
    local f
    for f in README.txt zorvcfg.ini "$batch" "${@:3}"; do
      cmp -s "$1/$f" "$work/kept/$(basename "$f")" || fail "$1/$f was not kept byte for byte ($2)"
    done
  }
  # Locked down, as the management recipes need it: wine's msi.dll applies
  # no lock table (its rows are checked above), but the install must work
  # with them, and the property must reach the installing service.
  [[ "$(install "$msi" install ZORV_LOCKDOWN=1)" == 0 ]] || fail "msiexec /i failed (see $work/install.log)"
  grep -aqx "Property(S): ZORV_LOCKDOWN = 1" <(tr -d '\r' <"$work/install.log") ||
    fail "ZORV_LOCKDOWN=1 did not reach the installing service (see $work/install.log)"
  expect_programs "$dir"
  expect_kept "$dir" install
  # Exactly the package's files and the desk's own (the PPEKK folder too).
  [[ "$(find "$dir" -mindepth 1 -printf '%P\n' | sort)" == \
     "$(printf '%s\n' "${programs[@]}" PPEKK "$batch" README.txt zorvcfg.ini | sort)" ]] ||
    fail "the install folder holds more than the package and the desk's files: $(find "$dir" -mindepth 1)"
  [[ "$(shortcuts)" == 1 ]] || fail "no Start-menu shortcut"
  [[ "$(uninstall_entries)" == "$product_code" ]] || fail "the uninstall entries are: $(uninstall_entries)"
  [[ "$(entry_value "$product_code" DisplayVersion)" == "$version3" ]] || fail "the entry's version"
  [[ "$(entry_value "$product_code" Publisher)" == Zorv ]] || fail "the entry's publisher"
  [[ "$(entry_value "$product_code" InstallLocation)" == 'C:\ZORV\' ]] ||
    fail "the entry's install location: $(entry_value "$product_code" InstallLocation)"
  expect_remembered 'C:\ZORV\'
  cmp -s "$drive_c/windows/Installer/$product_code/$icon" "$root/src/app/resources/korekta-bloku.ico" ||
    fail "Apps & features does not show our icon"
}

# Phase: under wine: the event source as the install registered it.
phase_wine_event_source_installed() {
  # Its values as reg export writes them: the message file's path, and the
  # kinds as a dword.
  event_values() {
    printf '%s\n' "$(key_value "$event_key" EventMessageFile)"
    rm -f "$work/events.reg"
    "${wine[@]}" reg export "HKLM\\$event_key" "$(wine_path "$work/events.reg")" /y </dev/null >/dev/null 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$work/events.reg" | tr -d '\r' | sed -n 's/^"TypesSupported"=//p'
  }
  [[ "$(event_values)" == "$(printf '%s\n%s' 'C:\ZORV\korekta.exe' 'dword:00000007')" ]] ||
    fail "the event source after the install: $(event_values)"
}

# Phase: under wine: the installed korekta.exe runs the demo.
phase_wine_installed_demo() {
  # The installed korekta.exe against ppekk-sim, with the vendor DLL stand-in.
  cp "$build/bin/FMINTERFACEDLL.DLL" "$dir/"
  demo_sim_start "$build/bin/ppekk-sim.exe" 127.0.0.1:0 "$work" || fail "ppekk-sim did not start"
  out="$(demo_get_error "$dir/korekta.exe" 2>"$work/korekta.err")" ||
    fail "the installed korekta.exe failed: $(cat "$work/korekta.err")"
  [[ "$out" == "$demo_record" ]] || fail "the installed korekta.exe printed '$out'"
  demo_sim_stop
  grep -q "^host=127.0.0.1:$demo_port$" "$dir/zorvcfg.ini" || fail "korekta.exe wrote no host into the desk's zorvcfg.ini"
  grep -q "^cfgPass=desk$" "$dir/zorvcfg.ini" || fail "korekta.exe lost the desk's keys in zorvcfg.ini"
  # As the programs left it, with the vendor's library beside it.
  cp "$dir/zorvcfg.ini" "$dir/FMINTERFACEDLL.DLL" "$work/kept/"
}

# Phase: under wine: the upgrade.
phase_wine_upgrade() {
  # Upgrade to the next version: in place, one entry, the files kept.
  [[ "$(install "$work/next.msi" upgrade)" == 0 ]] || fail "the upgrade failed (see $work/upgrade.log)"
  expect_programs "$dir"
  expect_kept "$dir" upgrade FMINTERFACEDLL.DLL
  [[ "$(uninstall_entries)" == "$next_code" ]] || fail "after the upgrade the entries are: $(uninstall_entries)"
  [[ "$(entry_value "$next_code" DisplayVersion)" == "$next" ]] || fail "the upgraded entry's version"
  [[ "$(shortcuts)" == 1 ]] || fail "the upgrade left $(shortcuts) shortcuts"
}

# Phase: under wine: the refused downgrade.
phase_wine_downgrade() {
  # Downgrade: refused (1603), the newer version stays.
  rc="$(install "$msi" downgrade)"
  [[ "$rc" == $((1603 & 255)) ]] || fail "the downgrade exited with $rc"
  # Wine logs no launch condition's text; the table holds it (above).
  grep -aqx "Property(S): WIX_DOWNGRADE_DETECTED = $next_code" <(tr -d '\r' <"$work/downgrade.log") ||
    fail "the downgrade's log does not name the newer version"
  [[ "$(uninstall_entries)" == "$next_code" ]] || fail "after the downgrade the entries are: $(uninstall_entries)"
  expect_programs "$dir"
}

# Phase: under wine: the uninstall.
phase_wine_uninstall() {
  # Uninstall: the programs, shortcut and entry go; the cash desk's files stay.
  [[ "$(msiexec /x "$(wine_path "$work/next.msi")" /qn /l*v "$(wine_path "$work/uninstall.log")")" == 0 ]] ||
    fail "msiexec /x failed (see $work/uninstall.log)"
  expect_no_programs "$dir"
  expect_kept "$dir" uninstall FMINTERFACEDLL.DLL
  [[ -z "$(uninstall_entries)" ]] || fail "the uninstall left the entry $(uninstall_entries)"
  [[ "$(shortcuts)" == 0 ]] || fail "the uninstall left the shortcut"
  [[ -z "$(key_value "$view\\Zorv\\KorektaBloku" InstallDir)" ]] || fail "the uninstall left the remembered folder"
  [[ -z "$(event_values | tr -d '\n')" ]] || fail "the uninstall left the event source: $(event_values)"
  ! "${wine[@]}" reg query "HKLM\\$event_key" </dev/null >/dev/null 2>&1 || fail "the uninstall left the event source's key"
}

# Phase: under wine: another folder, and upgrades that stay or move.
phase_wine_install_elsewhere() {
  # INSTALLDIR with a space and Slovak letters, where no start batch is yet:
  # the package's is installed, and stays when the programs go; an upgrade
  # without INSTALLDIR stays there, one with it moves the programs.
  slovak='Pokladňa 2/Korekta Účtenky'
  other='Korekta Bloku'
  windir() { local p="C:\\${1//\//\\}"; printf '%s' "$p"; }
  [[ "$(install "$msi" installdir "INSTALLDIR=$(windir "$slovak")")" == 0 ]] ||
    fail "msiexec /i INSTALLDIR= failed (see $work/installdir.log)"
  expect_programs "$drive_c/$slovak"
  expect_batch "$drive_c/$slovak" install
  [[ "$(entry_value "$product_code" InstallLocation)" == "$(windir "$slovak")\\" ]] ||
    fail "the entry's install location: $(entry_value "$product_code" InstallLocation)"
  expect_remembered "$(windir "$slovak")\\"
  [[ "$(install "$work/next.msi" upgrade-stays)" == 0 ]] ||
    fail "the upgrade without INSTALLDIR failed (see $work/upgrade-stays.log)"
  expect_programs "$drive_c/$slovak"
  expect_no_programs "$dir"
  [[ "$(install "$work/after.msi" upgrade-moves "INSTALLDIR=$(windir "$other")")" == 0 ]] ||
    fail "the upgrade with INSTALLDIR failed (see $work/upgrade-moves.log)"
  expect_programs "$drive_c/$other"
  expect_no_programs "$drive_c/$slovak"
  expect_batch "$drive_c/$slovak" "the programs moved away"
  [[ "$(msiexec /x "$(wine_path "$work/after.msi")" /qn)" == 0 ]] || fail "msiexec /x failed"
  expect_no_programs "$drive_c/$other"
  expect_batch "$drive_c/$other" uninstall
  [[ -z "$(uninstall_entries)" ]] || fail "the last uninstall left the entry $(uninstall_entries)"
}

# Phase: under wine: the window's language in the shortcut. Installs the
# packages `$1` (this version), `$2` (the next) and `$3` (the one after) into
# the default folder, with phase_wine_prepare's install, msiexec and
# key_value, and leaves nothing installed: a value the window does not take
# is refused and installs nothing; without ZORV_LANGUAGE the shortcut has no
# arguments; ZORV_LANGUAGE=sk gives it "--language sk", remembered, which an
# upgrade without the property keeps and one with it changes.
phase_wine_language() {
  local this="$1" next_msi="$2" after_msi="$3" rc
  # The arguments of the one Start-menu shortcut.
  shortcut_arguments() {
    local links
    mapfile -t links < <(find "$drive_c" -name 'Korekta Bloku.lnk')
    (( ${#links[@]} == 1 )) || fail "${#links[@]} shortcuts, not one: ${links[*]}"
    python3 "$root/scripts/lnk-arguments.py" "${links[0]}" || fail "the shortcut does not read as one"
  }
  remembered_language() { key_value "$view\\Zorv\\KorektaBloku" Language; }
  # No value at all, not even an empty one.
  language_unset() {
    ! "${wine[@]}" reg query "HKLM\\$view\\Zorv\\KorektaBloku" /v Language </dev/null >/dev/null 2>&1
  }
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

  rc="$(install "$this" language-refused ZORV_LANGUAGE=xx)"
  [[ "$rc" == $((1603 & 255)) ]] || fail "ZORV_LANGUAGE=xx: msiexec exited with $rc (see $work/language-refused.log)"
  [[ -z "$(uninstall_entries)" && "$(shortcuts)" == 0 ]] || fail "ZORV_LANGUAGE=xx installed something"

  [[ "$(install "$this" language-none)" == 0 ]] || fail "the install without ZORV_LANGUAGE failed"
  expect_language "" "" "without ZORV_LANGUAGE"
  [[ "$(msiexec /x "$(wine_path "$this")" /qn)" == 0 ]] || fail "msiexec /x failed"

  [[ "$(install "$this" language-sk ZORV_LANGUAGE=sk)" == 0 ]] || fail "the install with ZORV_LANGUAGE=sk failed"
  grep -aqx "Property(S): ZORV_LANGUAGE = sk" <(tr -d '\r' <"$work/language-sk.log") ||
    fail "ZORV_LANGUAGE=sk did not reach the installing service (see $work/language-sk.log)"
  expect_language "--language sk" sk "ZORV_LANGUAGE=sk"
  [[ "$(install "$next_msi" language-kept)" == 0 ]] || fail "the upgrade without ZORV_LANGUAGE failed"
  expect_language "--language sk" sk "an upgrade without ZORV_LANGUAGE"
  [[ "$(install "$after_msi" language-changed ZORV_LANGUAGE=auto)" == 0 ]] ||
    fail "the upgrade with ZORV_LANGUAGE=auto failed"
  expect_language "--language auto" auto "an upgrade with ZORV_LANGUAGE=auto"
  [[ "$(uninstall_entries)" == "$(property "$after_msi" ProductCode)" ]] ||
    fail "after the upgrades the entries are: $(uninstall_entries)"

  [[ "$(msiexec /x "$(wine_path "$after_msi")" /qn)" == 0 ]] || fail "msiexec /x failed"
  [[ "$(shortcuts)" == 0 ]] || fail "the uninstall left the shortcut"
  language_unset || fail "the uninstall left the remembered language"
}

# Phase: under wine: nothing written into HOME.
phase_wine_home_untouched() {
  [[ -z "$(find "$HOME" -mindepth 1 -print -quit)" ]] ||
    fail "wine wrote into the home folder: $(find "$HOME" -mindepth 1 | head -n 5)"
}

# --- The phases, in order -------------------------------------------------
phase_installs
phase_event_source_rows
phase_upgrade_rules
phase_version_identity
phase_rights
phase_recipes
phase_language_rows "$msi"
phase_codes
if [[ "$mode" != "--wine" ]]; then
  echo "check-msi: $(basename "$msi") ok (static)"
  exit 0
fi
phase_wine_prepare
phase_wine_install_locked_down
phase_wine_event_source_installed
phase_wine_installed_demo
phase_wine_upgrade
phase_wine_downgrade
phase_wine_uninstall
phase_wine_install_elsewhere
phase_wine_language "$msi" "$work/next.msi" "$work/after.msi"
phase_wine_home_untouched
echo "check-msi: $(basename "$msi") ok (static, and under wine: $arch)"
