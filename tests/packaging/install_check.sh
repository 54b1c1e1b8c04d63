#!/usr/bin/env bash
# Installs the build into a fresh prefix (staged, so that anything written outside the prefix shows),
# checks that every file a desktop needs is there, validates the launcher entry and the AppStream
# description with the desktop's own tools where they are installed, and runs the installed program.
set -euo pipefail
build="$1"
stage="$(mktemp -d "${TMPDIR:-/tmp}/lumen-install.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
prefix=/opt/lumen-check
id=studio.brightfin.LumenPublish

DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
root="$stage$prefix"

fail=0
problem() { echo "FAIL: $*" >&2; fail=1; }

outside="$(find "$stage" -mindepth 1 \( -type f -o -type l \) ! -path "$root/*")"
[ -z "$outside" ] || problem "installed outside the prefix: $outside"

expected=(
  bin/lumen-publish bin/lumen-tool
  "share/applications/$id.desktop"
  "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg"
  share/man/man1/lumen-publish.1.gz share/man/man1/lumen-tool.1.gz
  share/doc/lumen-publish/copyright share/doc/lumen-publish/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
  [ -s "$root/$file" ] || problem "missing or empty: $file"
done
for program in lumen-publish lumen-tool; do
  [ -x "$root/bin/$program" ] || problem "not executable: bin/$program"
done

# Each PNG has the size its folder names.
if command -v vipsheader >/dev/null; then
  for size in 16 22 24 32 48 64 128 256 512; do
    png="$root/share/icons/hicolor/${size}x${size}/apps/$id.png"
    got="$(vipsheader -f width "$png")x$(vipsheader -f height "$png")"
    [ "$got" = "${size}x${size}" ] || problem "$png is $got"
  done
fi

# The entry points at what was installed, and the description lists the entry.
grep -qx "Icon=$id" "$root/share/applications/$id.desktop" || problem "desktop entry names another icon"
grep -q "^Exec=lumen-publish %F$" "$root/share/applications/$id.desktop" || problem "Exec does not take files"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/share/metainfo/$id.metainfo.xml" \
  || problem "metainfo does not launch the desktop entry"

# The validators: no errors and no warnings (hints and infos are advice).
if command -v desktop-file-validate >/dev/null; then
  out="$(desktop-file-validate "$root/share/applications/$id.desktop" 2>&1)" || problem "desktop-file-validate: $out"
  if grep -qiE '(error|warning):' <<<"$out"; then problem "desktop-file-validate: $out"; fi
else
  echo "note: desktop-file-validate not installed, entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  out="$(appstreamcli validate --no-net --explain "$root/share/metainfo/$id.metainfo.xml" 2>&1)" \
    || problem "appstreamcli: $out"
  if grep -qE '^[EW]:' <<<"$out"; then problem "appstreamcli: $out"; fi
else
  echo "note: appstreamcli not installed, metainfo not validated"
fi

# The installed program runs from its new place and needs no display for its version.
version="$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/lumen-publish" --version)" || problem "--version failed"
[ "$version" = "Lumen Publish $(sed -n 's/.*project(LumenPublish VERSION \([0-9.]*\).*/\1/p' \
  "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")" ] || problem "--version said: $version"

exit "$fail"
