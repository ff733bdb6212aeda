#!/usr/bin/env bash
# Runs test programs many times in a row and counts the runs that fail, to
# catch what fails only now and then (a crash at teardown, a race). Each
# program runs offscreen as CTest runs it; the output of a failed run is kept.
#
#   scripts/repeat-tests.sh [-n RUNS] [-j JOBS] [-o LOGS] PROGRAM...
#
# PROGRAM is a test executable (build/test_shell, say). RUNS defaults to 200,
# JOBS (runs at the same time, which also loads the machine) to the number of
# cores. The exit status is 1 when any run failed.
#
# For a run under AddressSanitizer, build into another folder first:
#   cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#     -DVELMOR_SANITIZE=address && cmake --build build-asan
#   scripts/repeat-tests.sh build-asan/test_shell build-asan/test_settings_views
set -uo pipefail

runs=200
jobs=$(nproc)
logs=$(mktemp -d /tmp/velmor-repeat.XXXXXX)
while getopts "n:j:o:" option; do
  case $option in
    n) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    o) logs=$OPTARG; mkdir -p "$logs" ;;
    *) sed -n '2,16p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { sed -n '2,16p' "$0" >&2; exit 2; }

export QT_QPA_PLATFORM=offscreen QT_QUICK_CONTROLS_STYLE=Material
# AddressSanitizer: a fault ends the run with a report; Qt's own leaks at exit
# are not what is looked for.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}

# One run of `program` as run number `n`; its log is kept when it fails.
run_once() {
  local program=$1 n=$2
  local log="$logs/$(basename "$program").$n.log"
  if "$program" >"$log" 2>&1; then
    rm -f "$log"
    echo "pass"
  else
    echo "FAIL $program run $n (exit $?): $log"
  fi
}
export -f run_once
export logs

status=0
for program in "$@"; do
  # The path as given: a test is a link named after it to the tests' program.
  program=$(realpath --no-symlinks "$program")
  started=$(date +%s)
  results=$(seq "$runs" | xargs -P "$jobs" -I{} bash -c 'run_once "$0" {}' "$program")
  failed=$(grep -c '^FAIL' <<<"$results")
  echo "$(basename "$program"): $runs runs, $failed failed ($(( $(date +%s) - started )) s)"
  grep '^FAIL' <<<"$results"
  [ "$failed" -eq 0 ] || status=1
done
[ "$status" -eq 0 ] && rmdir "$logs" 2>/dev/null
exit $status
