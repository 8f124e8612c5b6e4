#!/bin/bash
# Throughput of a library network on this machine: GET /api/books?page=1&limit=20
# (the demo library) with wrk at 64 connections, against one service instance on
# PostgreSQL, then against nginx in front of two (scripts/cluster), and for
# comparison against one instance on SQLite.
#
# Usage: bench/server/cluster_throughput.sh [SERVER_BINARY] [DURATION] [CONNECTIONS]
set -eu
cd "$(dirname "$0")/../.."
. bench/server/find_server.sh
binary=$(realpath "$binary")
duration=${2:-10s}
connections=${3:-64}
command -v wrk >/dev/null || { echo "wrk is missing: apt-get install wrk" >&2; exit 2; }

work=$(mktemp -d)
chmod 711 "$work"  # PostgreSQL runs as nobody when this runs as root
sqlite_pid=""
cleanup() {
  [ -z "$sqlite_pid" ] || kill "$sqlite_pid" 2>/dev/null || true
  SILVERBROOK_SERVER=$binary scripts/cluster stop "$work/cluster" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

measure() {
  echo "== $1"
  wrk -t2 -c"$connections" -d"$duration" --latency -H 'Accept: application/json' "$2/api/books?page=1&limit=20" |
    grep -E 'Requests/sec|Latency  |50%|99%|Socket errors|Non-2xx|requests in'
}

echo "wrk $(wrk -v 2>&1 | head -1 | cut -d' ' -f2), $(nproc) cores, $connections connections, $duration per run; $(uptime | sed 's/.*load/load/')"

"$binary" --listen 127.0.0.1:0 --data "$work/sqlite" --demo >"$work/sqlite.log" 2>&1 &
sqlite_pid=$!
until port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/sqlite.log") && [ -n "$port" ]; do
  sleep 0.1
done
measure "one instance, SQLite" "http://127.0.0.1:$port"
kill "$sqlite_pid"; wait "$sqlite_pid" 2>/dev/null || true; sqlite_pid=""

proxy=${SILVERBROOK_CLUSTER_PORT:-18080}
SILVERBROOK_SERVER=$binary SILVERBROOK_CLUSTER_PORT=$proxy scripts/cluster start "$work/cluster" --demo >/dev/null
first=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/cluster/instance-1.log")
measure "one instance, PostgreSQL" "http://127.0.0.1:$first"
measure "two instances behind nginx, PostgreSQL" "http://127.0.0.1:$proxy"
echo "after: $(uptime | sed 's/.*load/load/')"
