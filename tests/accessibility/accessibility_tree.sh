#!/usr/bin/env bash
# Starts the real program on a virtual display with the desktop's accessibility bus and lets
# check_tree.py read and use it as a screen reader would. Exits 77 (skipped) where the display,
# the bus or the Python bindings are missing.
set -uo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
launcher=/usr/libexec/at-spi-bus-launcher
python=/usr/bin/python3
if ! command -v xvfb-run >/dev/null || ! command -v dbus-run-session >/dev/null || [ ! -x "$launcher" ] \
   || ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "skipped: xvfb, dbus, at-spi2-core or python3-pyatspi missing"
  exit 77
fi
home="$(mktemp -d "${TMPDIR:-/tmp}/lumen-a11y.XXXXXX")"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home"/{config,data,runtime}
chmod 700 "$home/runtime"

env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  XDG_RUNTIME_DIR="$home/runtime" xvfb-run -a dbus-run-session -- "$here/in_session.sh" "$program" "$launcher" \
  "$python" 2>&1 | grep -v 'Failed to set fd limit'
exit "${PIPESTATUS[0]}"
