#!/bin/sh
# Reads beside sign-ins: a reader's GET /api/books?page=1&limit=20 (p99 and
# requests/s) alone, then while SIGNINS separate client processes sign in over
# and over (each sign-in hashes a password and commits its token and its
# throttle record), as a class signing in at the start of a lesson does.
#
# Usage: bench/server/signin_load.sh [SERVER_BINARY] [DURATION] [SIGNINS] [EXTRA SERVER ARGS...]
# Runs wrk against a demo library in a throw-away data folder and prints the load
# average before each run: on a shared machine, compare runs taken at a similar load.
# READER_CONNECTIONS (default 8) sets the reader's connections.
set -eu

. "$(dirname "$0")/find_server.sh"
duration=${2:-10s}
signins=${3:-8}
readers=${READER_CONNECTIONS:-8}
[ $# -gt 3 ] && shift 3 || set --
command -v wrk >/dev/null || { echo "wrk is missing: apt-get install wrk" >&2; exit 2; }

. "$(dirname "$0")/demo_service.sh"
start_demo_service "$@"

cat >"$work/signin.lua" <<LUA
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Accept"] = "application/json"
wrk.body = '{"email":"reader@silverbrook.test","password":"bench-reader-pass"}'
LUA

# wrk's p99 in ms and requests/s, from its --latency report in $1.
p99() { awk '$1 == "99%" { v = $2; u = v; sub(/[a-z]+$/, "", v); sub(/^[0-9.]+/, "", u);
  if (u == "us") v /= 1000; else if (u == "s") v *= 1000; printf "%.3f", v }' "$1"; }
rate() { awk '$1 == "Requests/sec:" { printf "%.0f", $2 }' "$1"; }

reads() {
  wrk -t2 -c"$readers" -d"$duration" --latency -H 'Accept: application/json' \
    "http://127.0.0.1:$port/api/books?page=1&limit=20" >"$1"
  grep -E 'Requests/sec|Latency  | 50% | 99% |Non-2xx|Socket errors' "$1"
}

echo "wrk $(wrk -v 2>&1 | head -1 | cut -d' ' -f2), $(nproc) cores, reads on $readers connections for $duration"
reads "$work/warm"  >/dev/null  # the page kept, the server's threads and connections made
echo "== reads alone (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
reads "$work/alone"
echo "== reads beside $signins client processes signing in (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
seconds=${duration%s}
n=0
while [ $n -lt "$signins" ]; do
  wrk -t1 -c1 -d"$((seconds + 4))s" --latency -s "$work/signin.lua" \
    "http://127.0.0.1:$port/api/auth/login" >"$work/signin.$n" 2>&1 &
  helpers="$helpers $!"
  n=$((n + 1))
done
sleep 2
reads "$work/beside"
for s in $helpers; do wait "$s" || true; done
helpers=""
echo "== the sign-ins themselves (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
awk '$1 == "Requests/sec:" { s += $2 } $1 == "Non-2xx" { bad += $NF }
  END { printf "sign-ins/s in all: %.1f, answers other than 2xx: %d, ", s, bad }' "$work"/signin.*
slowest=0
for f in "$work"/signin.*; do slowest=$(awk -v a="$slowest" -v b="$(p99 "$f")" 'BEGIN { print (b > a ? b : a) }'); done
echo "sign-in p99 $slowest ms (the slowest process's)"
alone_p99=$(p99 "$work/alone"); beside_p99=$(p99 "$work/beside")
alone_rate=$(rate "$work/alone"); beside_rate=$(rate "$work/beside")
echo "== reader: p99 $alone_p99 ms alone, $beside_p99 ms beside the sign-ins," \
  "$(awk "BEGIN { printf \"%.2f\", $beside_p99 / $alone_p99 }")x (budget 2x);" \
  "$alone_rate against $beside_rate requests/s," \
  "$(awk "BEGIN { printf \"%.2f\", $beside_rate / $alone_rate }")x (budget at least 0.5x)"
