#!/bin/sh
# Throughput and tail latency of the library service on loopback:
#   GET /api/books?page=1&limit=20 with the request headers the desktop client sends.
#
# Usage: bench/server/run.sh [SERVER_BINARY] [DURATION] [CONNECTIONS]
# Runs wrk against a demo library in a throw-away data folder.
set -eu

. "$(dirname "$0")/find_server.sh"
duration=${2:-10s}
connections=${3:-8}
command -v wrk >/dev/null || { echo "wrk is missing: apt-get install wrk" >&2; exit 2; }

. "$(dirname "$0")/demo_service.sh"

measure() {
  label=$1
  url="http://127.0.0.1:$port/api/books?page=1&limit=20"
  # The same Accept and Accept-Encoding as the Qt client.
  curl -s -o /dev/null -w "$label: one reply is %{size_download} bytes, content encoding: " \
    -H 'Accept: application/json' -H 'Accept-Encoding: gzip, deflate, br' "$url"
  curl -s -D - -o /dev/null -H 'Accept-Encoding: gzip, deflate, br' "$url" |
    sed -n 's/^[Cc]ontent-[Ee]ncoding: *\(.*\)\r$/\1/p' | grep . || echo "none"
  threads=2; [ "$connections" -ge 2 ] || threads=1
  wrk -t"$threads" -c"$connections" -d"$duration" --latency \
    -H 'Accept: application/json' -H 'Accept-Encoding: gzip, deflate, br' "$url" |
    grep -E 'Requests/sec|Latency  |50%|99%|Socket errors|requests in'
}

echo "wrk $(wrk -v 2>&1 | head -1 | cut -d' ' -f2), $(nproc) cores, $connections connections, $duration per run"
start_demo_service
measure "as shipped"
stop_demo_service
