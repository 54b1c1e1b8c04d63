#!/usr/bin/env bash
# Runs inside the private D-Bus session of test.sh: starts an unlocked keyring, then CTest.
set -euo pipefail
build="$1"

printf 'lumen-test' | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$XDG_RUNTIME_DIR/keyring.out" 2>"$XDG_RUNTIME_DIR/keyring.err" &
keyring=$!
trap 'kill "$keyring" 2>/dev/null || true' EXIT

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

# Each test program makes its own data and settings folders, so they can run side by side.
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
