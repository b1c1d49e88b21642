#!/usr/bin/env bash
# The network soak: a host and N clients on 127.0.0.1, each on its own X server with its own home, play one game at
# speed 10 from a fixed seed. The host's computer player runs every empire (the players' too); each client also
# runs the stand-in player tools/soak_player.as, whose orders and ship builds travel as that player's commands.
# At the limit the host stops its clock, every client has its planets and ships checked and writes its state
# digest, and the host writes its own. Each client's digest is compared with the host's over what a client mirrors:
#   - every object line (one per planet and ship: owner, position and the rest the digest writes of it);
#   - every empire's "empire <id> planets N ships M" line;
#   - the client's own empire's "empire <id> research ..." lines.
# (The host's "object <uid> queue ... orders ..." lines and the empires' settings, structures, statistics, designs
# and relations are not compared.) Prints per client OK or the differing lines, and the real seconds taken; exits
# 1 on a difference, a crash or other failed exit, a sanitizer report, a stand-in player that never played, or a
# program that outlives its generous time limit (a hang).
#   tools/run_network_soak.sh [game minutes, default 30] [build folder, default build] [--clients N, default 3] [--keep]
# The run's folder (logs, digests, the programs' output) is named at the start and kept when something failed, or
# always with --keep.
set -euo pipefail
cd "$(dirname "$0")/.."

clients=3
keep=0
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    --clients) clients=${2:?--clients needs a count}; shift 2 ;;
    --keep) keep=1; shift ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) positional+=("$1"); shift ;;
  esac
done
minutes=${positional[0]:-30}
build=${positional[1]:-build}
for number in "$minutes" "$clients"; do
  case "$number" in ''|*[!0-9]*|0) echo "minutes and --clients take a whole number above 0" >&2; exit 2 ;; esac
done
[ "$clients" -le 8 ] || { echo "at most 8 clients" >&2; exit 2; }
case "$build" in /*) program="$build/quorvane" ;; *) program="$PWD/$build/quorvane" ;; esac
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }
module="$PWD/tools/soak_player.as"
seconds=$((minutes * 60))

run=$(mktemp -d /tmp/qv_network_soak.XXXXXX)
names=(host)
for i in $(seq "$clients"); do names+=("client$i"); done

# Every process this script starts, by the id it recorded; only these are ever signalled.
started_pids=()
declare -A program_pid # the programs' (their time limit's) ids, by name
stop_started() {
  local pid
  for pid in "${started_pids[@]}"; do
    if [ "$pid" -gt 1 ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
    fi
  done
}
trap stop_started EXIT

# One X server per program: Xvfb picks a free display and writes its number once it listens.
start_display() {
  local name=$1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$run/$name.display" 2>"$run/$name.xvfb.log" &
  started_pids+=($!)
  for _ in $(seq 100); do
    [ -s "$run/$name.display" ] && return 0
    sleep 0.1
  done
  echo "Xvfb for $name did not report a display (see $run)" >&2
  exit 1
}

# A UDP port on 127.0.0.1 that nothing holds now.
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# Leaks are not looked for (the system's graphics and sound libraries keep what they keep until exit); any other
# report ends the program with a failure. A TSan build: every race fails, the graphics driver's are suppressed.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:exitcode=23"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=23"
export TSAN_OPTIONS="${TSAN_OPTIONS:-exitcode=66}:suppressions=$PWD/tools/tsan_suppressions.txt"

# A game at speed 10 takes a tenth of its game time in real time on a machine that keeps up; a sanitized build
# runs several times slower. Ten times the game's real time, plus the loading, is the most before it is a hang.
limit=$((seconds + 600))

root_of() { echo "$run/$1/home/Documents/My Games/Quorvane"; }

# Starts one program: its home, autoexec.ini (host or connect) and the test hooks of its role.
start_program() {
  local name=$1 autoexec=$2
  shift 2
  local home="$run/$name/home" root
  root=$(root_of "$name")
  mkdir -p "$root"
  printf '%s\n' "$autoexec" >"$root/autoexec.ini"
  printf '[Graphics]\nresolution = 1024x768\n' >"$root/config.cfg"
  timeout --signal=TERM --kill-after=20 "$limit" \
    env HOME="$home" XDG_DOCUMENTS_DIR="$home/Documents" XDG_DATA_HOME="$home/.local/share" \
    DISPLAY=":$(head -n1 "$run/$name.display")" ALSOFT_DRIVERS=null QUORVANE_TEST_UPNP_LOOPBACK=1 \
    QUORVANE_TEST_GAME_SECONDS="$seconds" QUORVANE_TEST_STATE_DIGEST="$run/$name/digest.txt" "$@" \
    "$program" -verbose >"$run/$name.out" 2>&1 &
  started_pids+=($!)
  program_pid[$name]=$!
}

# Waits until the program's log has the text, or the program ended, or the seconds passed; false unless logged.
wait_for_log() {
  local name=$1 text=$2 wait=$3 pid=${program_pid[$1]}
  for _ in $(seq $((wait * 5))); do
    grep -qF "$text" "$(root_of "$name")/log.txt" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

for name in "${names[@]}"; do start_display "$name"; done
start=$(date +%s)
echo "Network soak: a host and $clients clients, $minutes game minutes at speed 10, port $port, in $run"

failed=0
start_program host "host $port" QUORVANE_TEST_AI_PLAYER=1 QUORVANE_TEST_GAME_SPEED=10 QUORVANE_TEST_SEED=4242 \
  QUORVANE_TEST_LOBBY_PLAYERS="$clients"
if wait_for_log host "Lobby opened" 300; then
  for name in "${names[@]:1}"; do
    start_program "$name" "connect 127.0.0.1:$port" QUORVANE_TEST_GUI_MODULE="$module"
  done
else
  echo "host: the lobby never opened" >&2
  failed=1
fi

# Every program ends by itself: the clients once their digests are written, the host once its players have left.
declare -A status
for name in "${names[@]}"; do
  [ -n "${program_pid[$name]+set}" ] || continue
  pid=${program_pid[$name]}
  code=0
  wait "$pid" || code=$?
  status[$name]=$code
  cp "$(root_of "$name")/log.txt" "$run/$name.log" 2>/dev/null || true
done
elapsed=$(($(date +%s) - start))

# A program's end: a sanitizer report, a hang (timeout's 124, or 137 after its KILL) or any other failed exit.
for name in "${!status[@]}"; do
  if grep -q "ERROR: AddressSanitizer\|runtime error: \|WARNING: ThreadSanitizer" "$run/$name.out"; then
    grep -A 30 -m 1 "ERROR: AddressSanitizer\|runtime error: \|WARNING: ThreadSanitizer" "$run/$name.out" >&2 || true
    echo "$name: a sanitizer report (see $run/$name.out)" >&2
    failed=1
  fi
  case "${status[$name]}" in
    0) ;;
    124|137) echo "$name: still running after $limit s: hung" >&2; failed=1 ;;
    *) tail -n 20 "$run/$name.out" >&2; echo "$name: ended with status ${status[$name]}" >&2; failed=1 ;;
  esac
done

# The lines a client mirrors, as the header says: the client's own empire is the one whose research it writes.
compare_digests() {
  python3 - "$1" "$2" <<'EOF'
import sys

def lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return [line.rstrip("\n") for line in f if line.strip()]

def own_empires(digest):
    return {line.split()[1] for line in digest if line.startswith("empire ") and len(line.split()) > 2
            and line.split()[2] == "research"}

def mirrored(digest, own):
    kept = []
    for line in digest:
        words = line.split()
        if line.startswith("object "):
            continue
        if not line.startswith("empire "):
            kept.append(line)
        elif len(words) > 2 and (words[2] == "planets" or (words[2] == "research" and words[1] in own)):
            kept.append(line)
    return sorted(kept)

host, client = lines(sys.argv[1]), lines(sys.argv[2])
own = own_empires(client)
a, b = mirrored(host, own), mirrored(client, own)
only_host = sorted(set(a) - set(b))
only_client = sorted(set(b) - set(a))
if not own:
    print("  the client's digest names no empire of its own")
    sys.exit(1)
if not only_host and not only_client:
    print("OK: %d lines alike (own empire %s)" % (len(a), ", ".join(sorted(own))))
    sys.exit(0)
print("%d lines only the host has, %d only the client has" % (len(only_host), len(only_client)))
for line in only_host[:20]:
    print("  host:   " + line)
for line in only_client[:20]:
    print("  client: " + line)
sys.exit(1)
EOF
}

host_digest="$run/host/digest.txt"
[ "$failed" -eq 0 ] && ! [ -s "$host_digest" ] && { echo "host: no digest written" >&2; failed=1; }
for name in "${names[@]:1}"; do
  [ -n "${status[$name]+set}" ] || continue
  rounds=$(grep -c "Soak player: round" "$run/$name.log" 2>/dev/null || true)
  if [ "${rounds:-0}" -eq 0 ]; then
    echo "$name: the stand-in player never played (no \"Soak player: round\" line in $run/$name.log)" >&2
    failed=1
  fi
  if [ ! -s "$run/$name/digest.txt" ] || [ ! -s "$host_digest" ]; then
    echo "$name: no digest to compare" >&2
    failed=1
    continue
  fi
  printf '%s (%s rounds played): ' "$name" "${rounds:-0}"
  compare_digests "$host_digest" "$run/$name/digest.txt" || failed=1
done

echo "Network soak: $elapsed real seconds for $minutes game minutes with $clients clients"
if [ "$failed" -ne 0 ]; then
  echo "Network soak: FAILED (see $run)" >&2
  exit 1
fi
echo "Network soak: passed"
[ "$keep" -eq 1 ] || rm -rf "$run"
