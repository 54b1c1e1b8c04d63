#!/usr/bin/env bash
# Installs every Debian package Lumen Publish needs to build, run and test, plus any package named
# as an argument (scripts/package.sh adds its own tools that way).
# Idempotent: when everything is present it only asks dpkg and returns at once.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  # Qt and coroutines
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qcoro-qt6-dev libgl-dev
  # the post history: Qt SQL's SQLite driver; the team database: its PostgreSQL driver
  libqt6sql6-sqlite libqt6sql6-psql
  # media engines
  libvips-dev libavformat-dev libavcodec-dev libavfilter-dev libswscale-dev
  libswresample-dev libavutil-dev
  # finding the subject of a picture: OpenCV's face detection and the face models Debian ships
  libopencv-core-dev libopencv-imgproc-dev libopencv-objdetect-dev opencv-data
  # desktop services
  libsecret-1-dev libcanberra-dev libglib2.0-dev sound-theme-freedesktop shared-mime-info
  # benchmarks
  libbenchmark-dev
  # fonts
  fonts-inter fonts-noto-color-emoji
  # test-only tools: check outputs, host the credential store
  ffmpeg libvips-tools gnome-keyring dbus libsecret-tools
  # test-only: validate the installed launcher entry and AppStream description
  desktop-file-utils appstream
  # test-only: the window on a virtual display, read over the accessibility bus
  xvfb xauth at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  # test-only: a real server for the team database tests, and the certificates for its TLS
  postgresql openssl
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "Packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
