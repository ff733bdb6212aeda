#!/usr/bin/env bash
# Sets up what is missing, builds Velmor Devis and runs every test offscreen.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=${VELMOR_BUILD_DIR:-build}
# Optimised as shipped, with the line tables a failure's stack needs rather
# than full debugging information, which costs a quarter of the compile.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$build"
cmake --build "$build" --target all_qmllint
# The store's tests run on a file and on a PostgreSQL server of their own,
# started here and thrown away at the end.
server=$(mktemp -d /tmp/velmor-test-server.XXXXXX)
test_server=$PWD/scripts/test-server.sh
trap '"$test_server" stop "$server"' EXIT
eval "$("$test_server" start "$server")"
cd "$build"
# Two tests per core: the store's tests wait on their server and the screens'
# on their timers about as long as they compute.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(($(nproc) * 2))"
