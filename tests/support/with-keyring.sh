#!/bin/sh
# Runs a test inside its own D-Bus session with an unlocked GNOME keyring, so the
# real secret store can be used headless. Every run gets fresh runtime and data
# folders and stops its keyring daemon afterwards: a daemon left from an earlier
# run would answer on the old folders and hang the next one. The unlock password
# must not be empty.
set -eu
: "${SILVERBROOK_TEST_HOME:?}"
mkdir -p "$SILVERBROOK_TEST_HOME"
RUN=$(mktemp -d "$SILVERBROOK_TEST_HOME/keyring.XXXXXX")
trap 'rm -rf "$RUN"' EXIT
mkdir -p "$RUN/runtime" "$RUN/data"
chmod 700 "$RUN/runtime"
export HOME="$RUN" XDG_DATA_HOME="$RUN/data" XDG_RUNTIME_DIR="$RUN/runtime"

dbus-run-session -- sh -c '
  printf test-keyring | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  daemon=$!
  trap "kill $daemon 2>/dev/null; wait $daemon 2>/dev/null" EXIT
  i=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
    i=$((i + 1))
    if [ "$i" -gt 100 ]; then echo "the keyring did not start" >&2; exit 1; fi
    sleep 0.1
  done
  "$@"
' keyring "$@"
