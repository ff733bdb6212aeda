#!/usr/bin/env bash
# A throwaway PostgreSQL 15 server for the tests and benchmarks of the shared
# store: its own cluster in FOLDER, listening on 127.0.0.1 only, with one
# role that is not a superuser (it may create databases, one per test run).
#
#   eval "$(scripts/test-server.sh start FOLDER)"   # exports VELMOR_TEST_SERVER
#   scripts/test-server.sh halt FOLDER     # the server goes away, its data stays
#   scripts/test-server.sh halt FOLDER fast  # the same, telling its clients first
#   scripts/test-server.sh resume FOLDER   # and comes back on the same port
#   scripts/test-server.sh stop FOLDER
#
# The server writes nothing to the disk it does not have to: its data is
# thrown away with FOLDER.
set -euo pipefail

command=${1:?start or stop}
folder=$(realpath -m "${2:?folder}")
bin=/usr/lib/postgresql/15/bin
role=velmor_test
password=velmor-test

# PostgreSQL refuses to run as root: the cluster then belongs to postgres.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Stops the cluster, with pg_ctl's shutdown mode $1 (immediate by default).
stop() {
  if [ -f "$folder/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$folder/data" -m "${1:-immediate}" stop >/dev/null 2>&1 || true
  fi
}

# Starts the cluster on port $1; fails when the port is taken.
serve() {
  as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 start \
    -o "-p $1 -k $folder -c listen_addresses=127.0.0.1 -c fsync=off \
        -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    >/dev/null 2>&1
}

case "$command" in
stop)
  stop
  rm -rf "$folder"
  ;;
halt)
  stop "${3:-immediate}"
  ;;
resume)
  serve "$(cat "$folder/port")"
  ;;
start)
  stop
  rm -rf "$folder"
  mkdir -p "$folder"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$folder"
  as_owner "$bin/initdb" -D "$folder/data" -U postgres --auth-local=trust \
    --auth-host=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 \
    || { cat "$folder/initdb.log" >&2; exit 1; }
  for port in $(seq 55432 55532); do
    if serve "$port"; then
      echo "$port" >"$folder/port"
      as_owner "$bin/psql" -h "$folder" -p "$port" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
        -c "CREATE ROLE $role LOGIN CREATEDB PASSWORD '$password'" >/dev/null
      echo "export VELMOR_TEST_SERVER='host=127.0.0.1 port=$port user=$role password=$password'"
      exit 0
    fi
  done
  echo "No port between 55432 and 55532 was free for the test server:" >&2
  tail -5 "$folder/server.log" >&2
  exit 1
  ;;
*)
  echo "usage: $0 start|halt|resume|stop FOLDER" >&2
  exit 2
  ;;
esac
