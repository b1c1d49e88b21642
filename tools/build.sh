#!/usr/bin/env bash
# Installs what is missing, builds Quorvane, then runs it (`run`) or every test (`test`).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
shift || true
build=${QV_BUILD_DIR:-build}
# The tests (what CI runs) build with warnings as errors; a plain run does not.
werror=OFF
if [ "$mode" = test ]; then
  werror=ON
fi

bash tools/setup-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR="$werror" >/dev/null
# A run needs the program alone (its content folders are linked into the build folder when it is configured); the
# tests and benchmarks, two thirds of the targets, are built only for a test.
if [ "$mode" = run ]; then
  cmake --build "$build" --parallel "$(nproc)" --target quorvane
else
  cmake --build "$build" --parallel "$(nproc)"
fi

# Runs one fuzz target in the fuzz build folder: run_fuzz_target FOLDER NAME [VARIABLE=VALUE...] -- ARGUMENTS.
# A finding stops the tests; its input is left in the folder.
run_fuzz_target() {
  local fuzz_build=$1 name=$2
  shift 2
  local variables=()
  while [ "$1" != -- ]; do
    variables+=("$1")
    shift
  done
  shift
  if ! (cd "$fuzz_build" && env "${variables[@]}" "./$name" "$@" >"$name.log" 2>&1); then
    tail -n 40 "$fuzz_build/$name.log" >&2
    echo "fuzz: $name found a fault (input saved in $fuzz_build)" >&2
    exit 1
  fi
}

# Builds every fuzz target (clang, ASan and UBSan) in its own folder and runs each for a few seconds, so that they
# are known to build and to run clean. A finding stops the tests; its input is left in the fuzz build folder.
prove_fuzz_targets() {
  local fuzz_build=${QV_FUZZ_BUILD_DIR:-build-fuzz}
  local seconds=${QV_FUZZ_SECONDS:-10}
  # -O1 with line tables only: a third quicker to build than RelWithDebInfo, and findings still show file:line.
  cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF -DQV_WERROR="$werror" >/dev/null
  cmake --build "$fuzz_build" --parallel "$(nproc)" --target qv_fuzz_all
  local src name
  for src in fuzz/*.cpp; do
    name=$(basename "$src" .cpp)
    # New inputs go to the build's own corpus folder; the repository's seeds (when the target has any) are read only.
    local corpus=("$name-corpus")
    mkdir -p "$fuzz_build/$name-corpus"
    if [ -d "fuzz/seeds/$name" ]; then
      corpus+=("$PWD/fuzz/seeds/$name")
    fi
    # A target's suppression file (fuzz/<name>.lsan) names the leaks of a system library that it cannot avoid.
    # LeakSanitizer matches them by the library's exported function, which only the full unwind reaches: the
    # Debian libraries have no frame pointers, so the quick unwind stops inside them.
    local sanitizer_env=()
    if [ -f "fuzz/$name.lsan" ]; then
      sanitizer_env=("LSAN_OPTIONS=suppressions=$PWD/fuzz/$name.lsan" "ASAN_OPTIONS=fast_unwind_on_malloc=0")
    fi
    # Inputs that once found a fault (fuzz/regressions/<name>/) run once each, outside the corpus: one that reaches a
    # suppressed library leak would do so on most of its mutations, and after a thousand leak checks libFuzzer stops
    # checking each input for leaks.
    if [ -d "fuzz/regressions/$name" ]; then
      run_fuzz_target "$fuzz_build" "$name" "${sanitizer_env[@]}" -- "$PWD/fuzz/regressions/$name"/*
    fi
    # The compiler's differential target searches a far larger space (every instruction family, both engines'
    # results) than the file readers, so it gets a longer run of its own.
    local target_seconds=$seconds
    if [ "$name" = jit_differential_fuzz ]; then
      target_seconds=${QV_JIT_FUZZ_SECONDS:-60}
    fi
    echo "fuzz: $name for ${target_seconds}s"
    run_fuzz_target "$fuzz_build" "$name" "${sanitizer_env[@]}" -- -max_total_time="$target_seconds" "${corpus[@]}"
  done
}

# Builds the program with ASan and UBSan in the fuzz build folder (prove_fuzz_targets configured it) and plays a
# short game of computer empires to its end, saves it, loads the save and plays that to its end: a lifetime fault at
# a game's end or in a load fails the tests here, where a plain build would pass them by.
prove_sanitized_game() {
  local fuzz_build=${QV_FUZZ_BUILD_DIR:-build-fuzz}
  cmake --build "$fuzz_build" --parallel "$(nproc)" --target quorvane
  bash tools/sanitized_game.sh "$fuzz_build" "${QV_SANITIZED_GAME_SECONDS:-150}"
}

# The same sanitized program plays a network game: a host and one client on 127.0.0.1 for five game minutes, the
# client's stand-in player sending commands; the two digests must agree and neither may report (see
# tools/run_network_soak.sh, whose full form plays 30 minutes with three clients).
prove_sanitized_network_game() {
  local fuzz_build=${QV_FUZZ_BUILD_DIR:-build-fuzz}
  cmake --build "$fuzz_build" --parallel "$(nproc)" --target quorvane
  bash tools/run_network_soak.sh "${QV_NETWORK_SOAK_MINUTES:-5}" "$fuzz_build" --clients 1
}

case "$mode" in
  run)
    exec "./$build/quorvane" "$@"
    ;;
  test)
    export ALSOFT_DRIVERS=null
    # The setup above installed Xvfb: a test that cannot start it fails here, where a bare ctest run skips it.
    export QV_TESTS_NEED_X=1
    prove_fuzz_targets
    prove_sanitized_game
    prove_sanitized_network_game
    cd "$build"
    exec ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
    ;;
  *)
    echo "usage: tools/build.sh run|test [arguments]" >&2
    exit 2
    ;;
esac
