#!/bin/sh
# Reads beside sign-ins: a reader's GET /api/books?page=1&limit=20 (p99 and
# requests/s) alone, then while SIGNINS separate client processes sign in over
# and over (each sign-in hashes a password and commits its token and its
# throttle record), as a class signing in at the start of a lesson does.
#
# Usage: bench/server/signin_load.sh [SERVER_BINARY] [DURATION] [SIGNINS] [EXTRA SERVER ARGS...]
# Runs wrk against a demo library in a throw-away data folder and prints the load
# average before each run: on a shared machine, compare runs taken at a similar load.
# ROUNDS (default 3) pairs of runs, alone then beside, one after the other; the
# ratios are those of the medians, since a reader's p99 on a few busy processors
# moves by several times from one run to the next even with nothing beside it.
# READER_CONNECTIONS (default 8) sets the reader's connections.
set -eu

. "$(dirname "$0")/find_server.sh"
duration=${2:-10s}
signins=${3:-8}
readers=${READER_CONNECTIONS:-8}
rounds=${ROUNDS:-3}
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

# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Sign-ins over and over from $signins client processes, for $1 seconds; their
# reports go to $work/signin.ROUND.N.
sign_in() {
  n=0
  while [ $n -lt "$signins" ]; do
    wrk -t1 -c1 -d"$1s" --latency -s "$work/signin.lua" \
      "http://127.0.0.1:$port/api/auth/login" >"$work/signin.$round.$n" 2>&1 &
    helpers="$helpers $!"
    n=$((n + 1))
  done
}

echo "wrk $(wrk -v 2>&1 | head -1 | cut -d' ' -f2), $(nproc) cores, reads on $readers connections for $duration, $rounds rounds"
reads "$work/warm" >/dev/null  # the page kept, the server's threads and connections made
seconds=${duration%s}
round=1
while [ "$round" -le "$rounds" ]; do
  echo "== round $round: reads alone (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
  reads "$work/alone.$round"
  echo "== round $round: reads beside $signins client processes signing in (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
  sign_in $((seconds + 4))
  sleep 2
  reads "$work/beside.$round"
  for s in $helpers; do wait "$s" || true; done
  helpers=""
  round=$((round + 1))
done
echo "== the sign-ins themselves (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
awk '$1 == "Requests/sec:" { s += $2 } $1 == "Non-2xx" { bad += $NF }
  END { printf "sign-ins/s in all: %.1f, answers other than 2xx: %d, ", s / rounds, bad }' rounds="$rounds" "$work"/signin.*
slowest=$(for f in "$work"/signin.*; do p99 "$f"; echo; done | sort -n | tail -1)
echo "sign-in p99 $slowest ms (the slowest process's)"
for kind in alone beside; do
  for f in "$work/$kind".*; do p99 "$f"; echo; done | median >"$work/$kind.p99"
  for f in "$work/$kind".*; do rate "$f"; echo; done | median >"$work/$kind.rate"
done
alone_p99=$(cat "$work/alone.p99"); beside_p99=$(cat "$work/beside.p99")
alone_rate=$(cat "$work/alone.rate"); beside_rate=$(cat "$work/beside.rate")
echo "== reader, medians of $rounds rounds: p99 $alone_p99 ms alone, $beside_p99 ms beside the sign-ins," \
  "$(awk "BEGIN { printf \"%.2f\", $beside_p99 / $alone_p99 }")x (budget 2x);" \
  "$alone_rate against $beside_rate requests/s," \
  "$(awk "BEGIN { printf \"%.2f\", $beside_rate / $alone_rate }")x (budget at least 0.5x)"
