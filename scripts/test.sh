#!/usr/bin/env bash
# Sets up the machine if needed, builds, and runs every test in a sealed environment: the offscreen
# platform, a temporary HOME and XDG folders, and a private D-Bus session with an unlocked GNOME
# Keyring so the credential-store tests talk to a real Secret Service. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMEN_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
LUMEN_BUILD_DIR="$build" "$root/scripts/build.sh"

sandbox="$(mktemp -d "${TMPDIR:-/tmp}/lumen-test.XXXXXX")"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox"/{home,config,data,cache,state,runtime}
chmod 700 "$sandbox/runtime"
export HOME="$sandbox/home"
export XDG_CONFIG_HOME="$sandbox/config" XDG_DATA_HOME="$sandbox/data" XDG_CACHE_HOME="$sandbox/cache"
export XDG_STATE_HOME="$sandbox/state" XDG_RUNTIME_DIR="$sandbox/runtime"
export QT_QPA_PLATFORM=offscreen
# A crash or time-out prints its message; no debugger is attached to print stacks (it can hang).
export QTEST_DISABLE_STACK_DUMP=1
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL

dbus-run-session -- "$root/scripts/test-session.sh" "$build"
