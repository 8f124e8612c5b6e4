#!/bin/sh
# Runs a test inside its own D-Bus session with an unlocked GNOME keyring, so the
# real secret store can be used headless. The unlock password must not be empty.
set -eu
: "${SILVERBROOK_TEST_HOME:?}"
export HOME="$SILVERBROOK_TEST_HOME" XDG_DATA_HOME="$SILVERBROOK_TEST_HOME/data" XDG_RUNTIME_DIR="$SILVERBROOK_TEST_HOME/run"
rm -rf "$XDG_DATA_HOME/keyrings"
exec dbus-run-session -- sh -c 'printf test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' keyring "$@"
