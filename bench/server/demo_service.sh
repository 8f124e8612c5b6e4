# Sourced by the server benchmarks after find_server.sh: a demo library served by
# $binary from a throw-away data folder ($work) on a free port of 127.0.0.1.
#   start_demo_service [SERVER ARGS...]  starts it; sets $pid and $port
#   stop_demo_service                    stops it
# On exit, however the bench ends, the processes whose ids it added to $helpers
# are stopped, then the service, and the folder is removed.
work=$(mktemp -d)
pid=""
helpers=""

start_demo_service() {
  : >"$work/out"
  env SILVERBROOK_ADMIN_PASSWORD=bench-admin-pass SILVERBROOK_READER_PASSWORD=bench-reader-pass \
    "$binary" --listen 127.0.0.1:0 --data "$work/data" --demo "$@" >"$work/out" 2>&1 &
  pid=$!
  i=0
  until grep -q 'listening on' "$work/out"; do
    i=$((i + 1))
    if [ $i -ge 300 ] || ! kill -0 "$pid" 2>/dev/null; then cat "$work/out" >&2; exit 1; fi
    sleep 0.1
  done
  port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/out")
}

stop_demo_service() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=""
}

remove_demo_service() {
  for helper in $helpers; do kill "$helper" 2>/dev/null || true; wait "$helper" 2>/dev/null || true; done
  helpers=""
  stop_demo_service
  rm -rf "$work"
}
trap remove_demo_service EXIT
trap 'exit 130' INT TERM
