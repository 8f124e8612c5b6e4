#!/bin/sh
# Runs a test on its own X display with a private D-Bus session and the accessibility
# bus started, so Qt's accessibility bridge is active: only then does Qt deliver
# accessibility events (a test's update handler sees the alerts a screen reader would).
set -eu
: "${SILVERBROOK_TEST_HOME:?}"
mkdir -p "$SILVERBROOK_TEST_HOME"
RUN=$(mktemp -d "$SILVERBROOK_TEST_HOME/a11y.XXXXXX")
trap 'rm -rf "$RUN"' EXIT
mkdir -p "$RUN/runtime"
chmod 700 "$RUN/runtime"
export HOME="$RUN" XDG_RUNTIME_DIR="$RUN/runtime"
# The bridge stays off unless a screen reader is running or this says otherwise.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb

dbus-run-session -- sh -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$@"
' a11y "$@"
