#!/usr/bin/env bash
# Installs what is missing, builds Quorvane, then runs it (`run`) or every test (`test`).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
shift || true
build=${QV_BUILD_DIR:-build}

bash tools/setup-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

case "$mode" in
  run)
    exec "./$build/quorvane" "$@"
    ;;
  test)
    export ALSOFT_DRIVERS=null
    cd "$build"
    exec ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
    ;;
  *)
    echo "usage: tools/build.sh run|test [arguments]" >&2
    exit 2
    ;;
esac
