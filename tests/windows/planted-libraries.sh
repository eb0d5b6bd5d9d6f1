#!/usr/bin/env bash
# Runs PROGRAM, the planted-library tests (a Windows test program), under
# wine told to prefer a DLL found beside a program to its own copy for
# every name in ZORV_PLANTED_NAMES: system DLLs that are no known DLLs,
# which the programs, or the DLLs they load, might ask for. Wine reads
# WINEDLLOVERRIDES from the environment it starts in only (not from one a
# program hands a child), so it is set here, for the whole run.
#
#   tests/windows/planted-libraries.sh EMULATOR... PROGRAM   (EMULATOR: the
#                                    build's, such as scripts/wine.sh run)
set -euo pipefail
# Not planted, since wine's own DLLs ask for them where Windows' never
# would: version (imported by wine's user32, which Windows' does not) and
# msimg32 (delay-loaded by wine's uxtheme in a way that passes over the
# program's restricted search).
names=uxtheme,comctl32,dwmapi,bcrypt,crypt32,cryptsp,cryptbase,rsaenh,wintrust,iphlpapi,userenv,mswsock
names+=,wsock32,dnsapi,winmm,dbghelp,imagehlp,propsys,profapi,netapi32,winhttp,shcore
export ZORV_PLANTED_NAMES="$names"
export WINEDLLOVERRIDES="mscoree,mshtml=;$names=n,b"
exec "$@"
