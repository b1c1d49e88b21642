#!/usr/bin/env bash
# Plays a quick-start game of four computer empires with a program built with ASan and UBSan (or with TSan), to its
# end, saving it there; then loads that save and plays on to the loaded game's end. Any sanitizer report, a crash, a
# hang or a save that is not written or not loaded fails (exit status 1), with the report's lines on stderr.
#   tools/sanitized_game.sh <build folder with a sanitized quorvane> [game seconds, default 150]
# The run's folder (logs and the program's output) is named at the end and kept when something failed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: tools/sanitized_game.sh <build folder> [game seconds]}
seconds=${2:-150}
program="$build/quorvane"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

run=$(mktemp -d /tmp/qv_sanitized_game.XXXXXX)
source tools/private_x.sh
trap stop_private_x EXIT

# -noreset: the X server must serve the second game as it served the first, after that one disconnected.
start_private_x "$run" 1024x768x24 -noreset

home="$run/home"
root="$home/Documents/My Games/Quorvane"
mkdir -p "$root"
save_name=sanitized_game

# Leaks are not looked for: the graphics and sound libraries of the system keep what they keep until exit. Every
# other report ends the program with a failure (the build makes UBSan reports fatal too).
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:exitcode=23"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=23"
# A build with ThreadSanitizer instead: every race reported fails the run; the graphics driver's own are suppressed.
export TSAN_OPTIONS="${TSAN_OPTIONS:-exitcode=66}:suppressions=$PWD/tools/tsan_suppressions.txt"

# One game: the program's arguments, then the game time at which it ends. A sanitized game runs several times slower
# than a plain one; the limit is generous, and a run that reaches it counts as hung.
play() {
  local name=$1 end=$2
  shift 2
  local status=0
  timeout --signal=TERM --kill-after=20 900 \
    env HOME="$home" XDG_DOCUMENTS_DIR="$home/Documents" XDG_DATA_HOME="$home/.local/share" DISPLAY="$display" \
    ALSOFT_DRIVERS=null QUORVANE_TEST_AI_PLAYER=1 QUORVANE_TEST_GAME_SPEED=10 QUORVANE_TEST_GAME_SECONDS="$end" \
    QUORVANE_TEST_SAVE_AT_END="$save_name" \
    "$program" "$@" >"$run/$name.out" 2>&1 || status=$?
  cp "$root/log.txt" "$run/$name.log" 2>/dev/null || true
  if grep -q "ERROR: AddressSanitizer\|runtime error: \|ERROR: LeakSanitizer\|WARNING: ThreadSanitizer" "$run/$name.out"; then
    grep -A 30 -m 1 "ERROR: AddressSanitizer\|runtime error: \|WARNING: ThreadSanitizer" "$run/$name.out" >&2 || true
    echo "sanitized game: the $name game has a sanitizer report (see $run)" >&2
    exit 1
  fi
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$run/$name.out" >&2
    echo "sanitized game: the $name game ended with status $status (see $run)" >&2
    exit 1
  fi
  if ! grep -q "^Game summary: saved as $save_name" "$run/$name.log" || grep -q "Error saving save file" "$run/$name.log"; then
    echo "sanitized game: the $name game did not reach its end and save (see $run)" >&2
    exit 1
  fi
}

start=$(date +%s)
play new "$seconds" -quickstart
[ -s "$root/Saves/$save_name.qvs" ] || { echo "sanitized game: no save was written (see $run)" >&2; exit 1; }
play loaded $((seconds + 60)) +load_game "$save_name"
if ! grep -q "^Save game loaded" "$run/loaded.log" || grep -q "Error loading save file" "$run/loaded.log"; then
  echo "sanitized game: the save did not load (see $run)" >&2
  exit 1
fi
echo "sanitized game: a new and a loaded game ran to their ends with no report in $(($(date +%s) - start)) s"
rm -rf "$run"
