#!/usr/bin/env bash
# Builds the Debian package into ./dist: a build for /usr with Debian's hardening flags, packed by
# CPack with its dependencies worked out from the linked libraries (dpkg-shlibdeps), then checked
# with lintian. Prints the package's path last.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMEN_PACKAGE_BUILD_DIR:-$root/build-package}"
dist="$root/dist"
"$root/scripts/setup.sh" dpkg-dev file lintian

# The distribution's own compiler and linker flags (fortify, stack protector, read-only relocations).
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DLUMEN_BUILD_TESTS=OFF -DLUMEN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)

mkdir -p "$dist"
deb="$(ls -t "$build"/lumen-publish_*.deb | head -n 1)"
cp "$deb" "$dist/"
deb="$dist/$(basename "$deb")"
if command -v lintian >/dev/null; then
  # Errors fail the package; warnings are printed for the reader.
  lintian --fail-on error --tag-display-limit 0 "$deb" >&2
fi
echo "$deb"
