#!/usr/bin/env bash
# Plays a quick-start game of four computer empires (the player's empire too) for a given game time on a private
# X server, then prints what each empire achieved, the real seconds per game hour of the game itself (from the frame
# that starts it to the summary), the loading and exit times apart, the peak memory and the mean frame time.
#   tools/run_ai_game.sh [--map NAME] [--systems N] [--threads N] [game minutes, default 20] [build folder]
# --map: a map script in Maps/ (default: the program's own, spiral.as); --systems: the game setting SYSTEM_COUNT
# (default: the map's, 150 for spiral.as); --threads: the processing threads (config key uiThreadCount; default
# four per logical processor). The build folder defaults to build.
# Also prints the process's CPU seconds (user and system) per game hour, which with the real seconds tells how busy
# the threads were.
# The run's folder (the log, the program's output, the timing) is kept and named at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

map=""
systems=""
threads=""
while [ $# -gt 0 ]; do
  case "$1" in
    --map) map=${2:?--map needs a map name}; shift 2 ;;
    --systems) systems=${2:?--systems needs a count}; shift 2 ;;
    --threads) threads=${2:?--threads needs a count}; shift 2 ;;
    --) shift; break ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
# Checked before they reach the program: a map is one plain file name in Maps/, a count is a whole number.
if [ -n "$map" ]; then
  case "$map" in */*|.*|*..*) echo "--map takes a file name in Maps/, not a path" >&2; exit 2 ;; esac
  [ -f "Maps/$map" ] || { echo "no map Maps/$map" >&2; exit 2; }
fi
if [ -n "$systems" ]; then
  case "$systems" in ''|*[!0-9]*) echo "--systems takes a whole number" >&2; exit 2 ;; esac
fi
if [ -n "$threads" ]; then
  case "$threads" in ''|*[!0-9]*) echo "--threads takes a whole number" >&2; exit 2 ;; esac
fi

minutes=${1:-20}
build=${2:-build}
program="$build/quorvane"
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }
map_args=()
[ -n "$map" ] && map_args=(+map "$map")
settings=""
[ -n "$systems" ] && settings="SYSTEM_COUNT=$systems"

run=$(mktemp -d /tmp/qv_ai_game.XXXXXX)
source tools/private_x.sh
trap stop_private_x EXIT
start_private_x "$run" 1280x1024x24

root="$run/home/Documents/My Games/Quorvane"
mkdir -p "$root"
if [ -n "$threads" ]; then
  printf '[Threading]\nuiThreadCount = %s\n' "$threads" >"$root/config.cfg"
fi

start=$(date +%s.%N)
set +e
# A game runs at speed 10, so it needs a tenth of its game time in real time; three times that plus the loading
# (longer for a larger galaxy) is the most it may take before it counts as hung.
timeout --signal=TERM --kill-after=20 $((minutes * 18 + 120 + ${systems:-150} / 4)) \
  env HOME="$run/home" XDG_DOCUMENTS_DIR="$run/home/Documents" XDG_DATA_HOME="$run/home/.local/share" \
  DISPLAY="$display" ALSOFT_DRIVERS=null QUORVANE_TEST_AI_PLAYER=1 QUORVANE_TEST_GAME_SPEED=10 \
  QUORVANE_TEST_GAME_SECONDS=$((minutes * 60)) QUORVANE_TEST_GAME_SETTINGS="$settings" \
  /usr/bin/time -v -o "$run/time.txt" "$program" -quickstart "${map_args[@]}" -verbose >"$run/stdout.txt" 2>&1
status=$?
set -e
end=$(date +%s.%N)

log="$root/log.txt"
echo "Run folder: $run (exit status $status)"
echo "Map: ${map:-spiral.as, the default}, systems: ${systems:-as the map makes by default}"
grep -h "^Game summary: " "$log" || echo "no summary in the log: the game did not reach $minutes minutes"
# The game's own pace comes from the program: real time from the frame that starts the game (speed 10 from then on)
# to the summary. Loading (program start to that frame) and the exit (summary to the process's end) are apart.
timing=$(grep -h "^Game timing: started" "$log" | tail -n1 || true)
if [ -n "$timing" ]; then
  echo "$timing"
  echo "$timing" | awk -v s="$start" -v e="$end" '{
      loading = $4; real = $14
      printf "Game: %.1f real seconds per game hour (goal at speed 10: 360)\n", $17
      printf "Real time: %.1f s in all: loading %.1f s, game %.1f s, exit %.1f s\n", e - s, loading, real, e - s - loading - real
    }'
else
  echo "no game timing in the log"
fi
awk -v s="$start" -v e="$end" -v m="$minutes" 'BEGIN { printf "Whole run: %.1f real seconds per game hour (loading and exit included)\n", (e - s) * 60 / m }'
echo "Processing threads: ${threads:-the default, four per logical processor}"
awk -v m="$minutes" '/User time \(seconds\)/ { u = $NF } /System time \(seconds\)/ { s = $NF }
  END { printf "CPU: %.1f s user + %.1f s system in all, %.1f CPU seconds per game hour (loading and exit included)\n",
               u, s, (u + s) * 60 / m }' "$run/time.txt"
grep -h "Maximum resident set size" "$run/time.txt" | awk '{ printf "Peak memory: %.1f MB\n", $NF / 1024 }'
echo "Script exceptions: $(grep -c "Script Exception\|Exception" "$log" || true), Formula Errors: $(grep -c "Formula Error" "$log" || true)"
echo "Uptime load: $(cut -d' ' -f1-3 /proc/loadavg)"
