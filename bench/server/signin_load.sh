#!/bin/sh
# Reads beside sign-ins: GET /api/books?page=1&limit=20 latency alone, then while
# SIGNINS clients sign in over and over (each sign-in hashes a password).
#
# Usage: bench/server/signin_load.sh [SERVER_BINARY] [DURATION] [SIGNINS] [EXTRA SERVER ARGS...]
# Runs wrk against a demo library in a throw-away data folder and prints the
# load average before each run: on a shared machine, compare runs taken at a
# similar load.
set -eu

. "$(dirname "$0")/find_server.sh"
duration=${2:-10s}
signins=${3:-8}
[ $# -gt 3 ] && shift 3 || set --
command -v wrk >/dev/null || { echo "wrk is missing: apt-get install wrk" >&2; exit 2; }

work=$(mktemp -d)
pid=""
signer=""
cleanup() {
  if [ -n "$signer" ]; then kill "$signer" 2>/dev/null || true; wait "$signer" 2>/dev/null || true; fi
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

env SILVERBROOK_ADMIN_PASSWORD=bench-admin-pass SILVERBROOK_READER_PASSWORD=bench-reader-pass \
  "$binary" --listen 127.0.0.1:0 --data "$work/data" --demo "$@" >"$work/out" 2>&1 &
pid=$!
i=0
until grep -q 'listening on' "$work/out"; do
  i=$((i + 1)); [ $i -lt 300 ] || { cat "$work/out" >&2; exit 1; }
  sleep 0.1
done
port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/out")
email=reader@silverbrook.test

cat >"$work/signin.lua" <<LUA
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Accept"] = "application/json"
wrk.body = '{"email":"$email","password":"bench-reader-pass"}'
LUA

reads() {
  wrk -t2 -c8 -d"$duration" --latency -H 'Accept: application/json' \
    "http://127.0.0.1:$port/api/books?page=1&limit=20" | grep -E 'Requests/sec|Latency  |50%|99%|Non-2xx|Socket errors'
}

echo "wrk $(wrk -v 2>&1 | head -1 | cut -d' ' -f2), $(nproc) cores, reads on 8 connections for $duration"
echo "== reads alone (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
reads
echo "== reads beside $signins clients signing in (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
seconds=${duration%s}
wrk -t1 -c"$signins" -d"$((seconds + 4))s" --latency -s "$work/signin.lua" \
  "http://127.0.0.1:$port/api/auth/login" >"$work/signins" 2>&1 &
signer=$!
sleep 2
reads
wait "$signer" || true
signer=""
echo "== the sign-ins themselves"
grep -E 'Requests/sec|Latency  |50%|99%|Non-2xx|Socket errors' "$work/signins"
