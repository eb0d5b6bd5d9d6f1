#!/usr/bin/env bash
# Installs what is missing, builds the linux preset and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset linux
cmake --build --preset linux
ctest --preset linux --timeout 300
