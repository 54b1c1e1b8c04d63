#!/usr/bin/env bash
# Renders the real window offscreen, at scale 1 and 2, in a few states into docs/screenshots/.
# Runs on fresh data and settings folders, so no real customer or key can end up in a picture.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMEN_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
LUMEN_BUILD_DIR="$build" "$root/scripts/build.sh" >/dev/null

sandbox="$(mktemp -d "${TMPDIR:-/tmp}/lumen-shots.XXXXXX")"
trap 'rm -rf "$sandbox"' EXIT
out="$root/docs/screenshots"
# A real phone photo for the crop stage, when the shared test files are there.
photo="$root/../shared/testdata/images/jpeg_progressive_pixel7pro_1020x768.jpg"
[ -f "$photo" ] || photo=""
# A real phone video for the post that is previewed, confirmed and sent.
video="$root/../shared/testdata/video/phone_iphone6_h264_rot90_gps.mov"
[ -f "$video" ] || video=""
mkdir -p "$out"
# The same phone video looped to two minutes, for the notes of a reel that is too long.
long_video=""
if [ -n "$video" ]; then
  long_video="$sandbox-long.mov"
  ffmpeg -v error -y -stream_loop 29 -i "$video" -c copy "$long_video"
  trap 'rm -rf "$sandbox" "$long_video"' EXIT
fi
# A real landscape with the real face photo in it, for the subject search.
face=""
landscape="$root/../shared/testdata/images/orientation/Landscape_1.jpg"
portrait="$root/../shared/testdata/images/face_astronaut_nasa_512x512.png"
if [ -f "$landscape" ] && [ -f "$portrait" ]; then
  face_dir="$(mktemp -d "${TMPDIR:-/tmp}/lumen-face.XXXXXX")"
  face="$face_dir/Wasserfall mit Astronautin.jpg"
  vips insert "$landscape" "$portrait" "$face" 1180 420
  trap 'rm -rf "$sandbox" "$long_video" "$face_dir"' EXIT
  # The same face walking through the landscape, for the crop window that follows it.
  walk="$face_dir/Astronautin geht.mp4"
  ffmpeg -v error -y -loop 1 -i "$landscape" -loop 1 -i "$portrait" -filter_complex \
    "[0]scale=1280:720,setsar=1[bg];[1]scale=220:220[f];[bg][f]overlay=x='40+min(max(t-1,0),5)*200':y=200,format=yuv420p" \
    -t 8 -r 30 -g 30 -c:v libx264 -preset veryfast "$walk"
fi
# Five real photos of different cameras and formats, for a carousel.
carousel=""
for f in images/jpeg_progressive_pixel7pro_1020x768.jpg images/orientation/Landscape_3.jpg \
         images/webp_lossy_exif_canon_480x360.webp images/heic_iphone8plus_irot_exif6_4032x3024.heic \
         images/face_astronaut_nasa_512x512.png; do
  [ -f "$root/../shared/testdata/$f" ] && carousel="${carousel:+$carousel:}$root/../shared/testdata/$f"
done
for scale in 1 2; do
  rm -rf "$sandbox"/*
  mkdir -p "$sandbox"/{config,data,runtime}
  chmod 700 "$sandbox/runtime"
  env -u DBUS_SESSION_BUS_ADDRESS HOME="$sandbox" XDG_CONFIG_HOME="$sandbox/config" \
    XDG_DATA_HOME="$sandbox/data" XDG_RUNTIME_DIR="$sandbox/runtime" \
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR="$scale" LUMEN_REDUCE_MOTION=0 LUMEN_SCREENSHOT_MEDIA="$photo" \
    LUMEN_SCREENSHOT_VIDEO="$video" LUMEN_SCREENSHOT_LONG_VIDEO="$long_video" LUMEN_SCREENSHOT_FACE="$face" \
    LUMEN_SCREENSHOT_WALK="${walk:-}" LUMEN_SCREENSHOT_CAROUSEL="$carousel" \
    "$root/scripts/test-postgres.sh" "$build/tools/lumen-screenshots" "$out" "@${scale}x"
done
