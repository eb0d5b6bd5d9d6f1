#!/usr/bin/env bash
# Sourced: cpack_var BUILD NAME prints the value that cpack's configuration
# in BUILD (BUILD/CPackConfig.cmake) gives NAME, for example
# CPACK_PACKAGE_FILE_NAME, a package's file name without its ending.
cpack_var() { sed -n "s/^set($2 \"\\(.*\\)\")\$/\\1/p" "$1/CPackConfig.cmake"; }
