#!/usr/bin/env bash
# Sets up the machine if needed, builds, and starts Lumen Publish.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "${LUMEN_BUILD_DIR:-$root/build}/src/lumen-publish" "$@"
