#!/usr/bin/env bash
# Inside the private session of accessibility_tree.sh: the accessibility bus, the program, the check.
program="$1" launcher="$2" python="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$launcher" --launch-immediately >/dev/null 2>&1 &
bus=$!
sleep 1
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb LUMEN_REDUCE_MOTION=1 "$program" >/dev/null 2>&1 &
app=$!
"$python" "$here/check_tree.py" "$program"
result=$?
kill "$app" "$bus" 2>/dev/null
wait 2>/dev/null
exit $result
