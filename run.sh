#!/usr/bin/env bash
# Sets up what is missing, builds Velmor Devis and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=${VELMOR_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target velmor
exec "$build/velmor" "$@"
