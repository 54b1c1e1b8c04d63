#!/usr/bin/env bash
# Runs inside the private D-Bus session of test.sh: starts an unlocked keyring and a PostgreSQL
# server for the team database tests, then CTest.
set -euo pipefail
build="$1"
# shellcheck source=scripts/test-postgres.sh
source "$(dirname "${BASH_SOURCE[0]}")/test-postgres.sh"

keyring=''
cleanup() {
  if [ -n "$keyring" ]; then kill "$keyring" 2>/dev/null || true; fi
  lumen_pg_stop
}
trap cleanup EXIT
# The server lives outside test.sh's sandbox and outlives an interrupted run unless the exit trap
# runs, which bash skips when a signal kills it.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

printf 'lumen-test' | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$XDG_RUNTIME_DIR/keyring.out" 2>"$XDG_RUNTIME_DIR/keyring.err" &
keyring=$!

ready=no
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; then
    ready=yes; break
  fi
  sleep 0.1
done
if [ "$ready" != yes ]; then
  echo "The keyring did not start:" >&2
  cat "$XDG_RUNTIME_DIR/keyring.err" >&2
  exit 1
fi

# Tests that need the server skip, with LUMEN_TEST_PG_UNAVAILABLE as the reason, when it did not start.
lumen_pg_start

# Each test program makes its own data and settings folders, so they can run side by side.
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
