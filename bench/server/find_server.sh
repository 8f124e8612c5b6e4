# Sourced by the server benchmarks: sets `binary` to the silverbrook-server given as
# the first argument, or the one in build/, and stops when there is none.
here=$(cd "$(dirname "$0")/../.." && pwd)
binary=${1:-}
if [ -z "$binary" ]; then
  for candidate in "$here/build/silverbrook-server" "$here/build/server/silverbrook-server"; do
    if [ -x "$candidate" ]; then binary=$candidate; break; fi
  done
fi
[ -n "$binary" ] && [ -x "$binary" ] || { echo "build silverbrook-server first (or pass its path)" >&2; exit 2; }
