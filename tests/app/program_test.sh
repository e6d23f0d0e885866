#!/usr/bin/env bash
# The program as a user starts it: a model on the command line shows in the
# title; a broken model file ends in the "Error Opening File" box.
# Arguments: hfg2, hfg2-convert, an HBX sample, the screenshot folder.
set -u
hfg2=$1 convert=$2 sample=$3 shots=$4
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME" "$shots"
if [ -z "${DISPLAY:-}" ]; then echo "no display (run under xvfb-run)"; exit 1; fi

"$convert" "$sample" "$work/ship.pof" >/dev/null || { echo "could not make ship.pof"; exit 1; }
printf 'ABCD not a model' >"$work/bad.hbx"

# Other tests' windows come and go on a shared display, which can make one
# search fail (BadWindow): search again until the time is up.
find_window() {
  local w
  for _ in $(seq 1 300); do
    w=$(xdotool search --name "$1" 2>/dev/null | head -1)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.2
  done
  return 1
}

fail=0
( cd "$work" && exec "$hfg2" ship.pof ) &
pid=$!
if win=$(find_window '^ship\.pof - HFG 2\.1 Alpha Release\('); then
  sleep 3
  xwd -root -silent >"$shots/program_ship.xwd" 2>/dev/null || true
  echo "title found on window $win"
else
  echo "FAIL: no window titled 'ship.pof - HFG 2.1 Alpha Release(...)'"
  fail=1
fi
recorded=0
for _ in $(seq 1 50); do
  if grep -q '^file1=.*ship\.pof$' "$HOME/.config/hfg2/hfg2.ini" 2>/dev/null; then recorded=1; break; fi
  sleep 0.2
done
if [ $recorded = 0 ]; then
  echo "FAIL: the open was not recorded in the recent files:"
  cat "$HOME/.config/hfg2/hfg2.ini" 2>&1
  fail=1
fi
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""

"$hfg2" "$work/bad.hbx" &
pid=$!
if box=$(find_window '^Error Opening File$'); then
  echo "error box found on window $box"
else
  echo "FAIL: no 'Error Opening File' box for a broken HBX file"
  fail=1
fi
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""
exit $fail
