#!/bin/sh
# The library service beside json-server 0.17, both serving the same 64 demo books:
#   GET /api/books?page=1&limit=20 at 1, 8 and 64 connections, with wrk.
#
# Usage: bench/server/versus_json_server.sh [SERVER_BINARY] [DURATION]
# Needs wrk, node and npm (scripts/install-deps --bench). json-server is
# installed once with npm into build/json-server. Not part of the tests.
set -eu

here=$(cd "$(dirname "$0")/../.." && pwd)
binary=${1:-$here/build/server-release/silverbrook-server}
duration=${2:-10s}
[ -x "$binary" ] || { echo "build silverbrook-server first (or pass its path)" >&2; exit 2; }
for tool in wrk node npm curl python3; do
  command -v $tool >/dev/null || { echo "$tool is missing: scripts/install-deps --bench" >&2; exit 2; }
done

jsonserver=$here/build/json-server
if [ ! -f "$jsonserver/node_modules/json-server/package.json" ]; then
  mkdir -p "$jsonserver"
  npm install --prefix "$jsonserver" --no-audit --no-fund json-server@0.17 >&2
fi

work=$(mktemp -d)
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Waits until $1 (a log file) shows "$2", then prints the first number after "127.0.0.1:".
wait_for() {
  i=0
  until grep -q "$2" "$1"; do
    i=$((i + 1)); [ $i -lt 300 ] || { cat "$1" >&2; exit 1; }
    sleep 0.1
  done
}

SILVERBROOK_ADMIN_PASSWORD=bench-admin-pass SILVERBROOK_READER_PASSWORD=bench-reader-pass \
  "$binary" --listen 127.0.0.1:0 --data "$work/data" --demo >"$work/server.out" 2>&1 &
pids="$pids $!"
wait_for "$work/server.out" 'listening on'
port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.out")

# The same 64 books, as json-server's database; the client's URL rewritten to
# json-server's own paging parameters. Neither server compresses its replies.
curl -s "http://127.0.0.1:$port/api/books?page=1&limit=64" |
  python3 -c 'import json, sys; books = json.load(sys.stdin)["data"]["data"]; assert len(books) == 64; json.dump({"books": books}, sys.stdout)' \
  >"$work/db.json"
printf '{"/api/books\\\\?page=:page&limit=:limit": "/books?_page=:page&_limit=:limit"}\n' >"$work/routes.json"
jsport=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
node "$jsonserver/node_modules/json-server/lib/cli/bin.js" "$work/db.json" --routes "$work/routes.json" \
  --host 127.0.0.1 --port "$jsport" --quiet --no-gzip >"$work/json-server.out" 2>&1 &
pids="$pids $!"
i=0
until curl -s -o /dev/null "http://127.0.0.1:$jsport/books/1"; do
  i=$((i + 1)); [ $i -lt 300 ] || { cat "$work/json-server.out" >&2; exit 1; }
  sleep 0.1
done

path='/api/books?page=1&limit=20'
for name in silverbrook-server json-server; do
  p=$port; [ "$name" = json-server ] && p=$jsport
  count=$(curl -s "http://127.0.0.1:$p$path" | python3 -c 'import json, sys; b = json.load(sys.stdin); print(len(b["data"]["data"] if isinstance(b, dict) else b))')
  echo "$name: $count books per reply"
done

echo "wrk $(wrk -v 2>&1 | head -1 | cut -d' ' -f2), $(nproc) cores, $duration per run, load before: $(uptime | sed 's/.*load average: //')"
printf '%-20s %5s %12s %10s %10s\n' server conns requests/s p50 p99
for connections in 1 8 64; do
  for name in silverbrook-server json-server; do
    p=$port; [ "$name" = json-server ] && p=$jsport
    threads=2; [ "$connections" -ge 2 ] || threads=1
    wrk -t"$threads" -c"$connections" -d"$duration" --latency \
      -H 'Accept: application/json' -H 'Accept-Encoding: gzip, deflate, br' "http://127.0.0.1:$p$path" >"$work/wrk.out"
    rps=$(sed -n 's/^Requests\/sec: *//p' "$work/wrk.out")
    p50=$(sed -n 's/^ *50% *//p' "$work/wrk.out")
    p99=$(sed -n 's/^ *99% *//p' "$work/wrk.out")
    errors=$(grep -E 'Socket errors|Non-2xx' "$work/wrk.out" | tr '\n' ' ' || true)
    printf '%-20s %5s %12s %10s %10s %s\n' "$name" "$connections" "$rps" "$p50" "$p99" "$errors"
  done
done
echo "load after: $(uptime | sed 's/.*load average: //')"
