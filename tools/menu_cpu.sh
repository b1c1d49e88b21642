#!/usr/bin/env bash
# Runs the real program's main menu on a private X server at 1280x1024 and prints the process CPU time per drawn
# frame and the frames per second over a span of frames (loading and the first 100 frames excluded), then how often
# the menu drew its backdrop's cache (the menu's exit line in the log).
#   tools/menu_cpu.sh [frames, default 500] [build folder, default build]
# The environment passes through, so a comparison run can set QUORVANE_TEST_MENU_NO_CACHE=1 (the backdrop drawn
# whole in every frame) or LP_NUM_THREADS. CPU counts every thread of the process (llvmpipe's rasteriser threads
# among them), read from /proc/<pid>/stat of the program this script started.
set -euo pipefail
cd "$(dirname "$0")/.."

frames=${1:-500}
build=${2:-build}
case "$frames" in ''|*[!0-9]*|0) echo "frames must be a positive whole number" >&2; exit 2 ;; esac
warm=100 # the menu's first frames load textures and build shaders
program="$build/quorvane"
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }

run=$(mktemp -d /tmp/qv_menu_cpu.XXXXXX)
source tools/private_x.sh
program_pid=""
cleanup() {
  # Only the processes this script started, by the ids it recorded.
  if [ -n "$program_pid" ] && [ "$program_pid" -gt 1 ] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
  fi
  stop_private_x
}
trap cleanup EXIT

start_private_x "$run" 1280x1024x24

root="$run/home/Documents/My Games/Quorvane"
mkdir -p "$root"
log="$root/log.txt"
# No config.cfg: the defaults (full screen at the desktop's size) make the window cover the 1280x1024 screen.

HOME="$run/home" XDG_DOCUMENTS_DIR="$run/home/Documents" XDG_DATA_HOME="$run/home/.local/share" \
  DISPLAY="$display" ALSOFT_DRIVERS=null QUORVANE_TEST_FRAME_BEAT=5 QUORVANE_TEST_FRAMES=$((warm + frames * 3 / 2 + 50)) \
  "$program" -verbose >"$run/stdout.txt" 2>&1 &
program_pid=$!

# The last frame beat in the log (0 before the first).
last_beat() {
  { grep -ho "^Test frame beat [0-9]*" "$log" 2>/dev/null || true; } | awk '{ last = $4 } END { print last + 0 }'
}
# User plus system CPU ticks of every thread of the program.
cpu_ticks() {
  # The command name may hold spaces; the fields after its closing parenthesis do not.
  sed 's/^.*) //' "/proc/$program_pid/stat" | awk '{ print $12 + $13 }'
}

# Waits (at most 300 s) until the frame beat reaches `count`.
wait_for_beat() {
  local count=$1
  for _ in $(seq 6000); do
    [ "$(last_beat)" -ge "$count" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || { echo "the program ended early (see $run)" >&2; exit 1; }
    sleep 0.05
  done
  echo "frame $count not reached within 300 s (see $run)" >&2
  exit 1
}

wait_for_beat "$warm"
beat0=$(last_beat)
ticks0=$(cpu_ticks)
time0=$(date +%s.%N)
wait_for_beat $((warm + frames))
beat1=$(last_beat)
ticks1=$(cpu_ticks)
time1=$(date +%s.%N)
# The program ends itself after its test frames; its exit line tells how often the cache was drawn.
for _ in $(seq 600); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done

hz=$(getconf CLK_TCK)
awk -v b0="$beat0" -v b1="$beat1" -v t0="$ticks0" -v t1="$ticks1" -v s0="$time0" -v s1="$time1" -v hz="$hz" 'BEGIN {
    frames = b1 - b0
    if (frames <= 0) { print "no frames drawn in the span"; exit 1 }
    cpu = (t1 - t0) / hz
    printf "Frames: %d in %.1f s: %.1f frames per second\n", frames, s1 - s0, frames / (s1 - s0)
    printf "Process CPU: %.2f s, %.1f ms per frame, %.2f cores\n", cpu, cpu * 1000 / frames, cpu / (s1 - s0)
}'
grep -h "^Menu backdrop: " "$log" || true
echo "Uptime load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Run folder: $run"
