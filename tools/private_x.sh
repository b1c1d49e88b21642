# Sourced by the tools that play the program on an X server of their own.
#   start_private_x RUN_FOLDER SIZE [Xvfb options...]
# starts Xvfb at SIZE (as 1280x1024x24), sets xvfb_pid to its id and display to its name (":N"); its log is
# RUN_FOLDER/xvfb.log. stop_private_x ends only that server, by the id recorded, never by a name.
xvfb_pid=""
display=""

start_private_x() {
  local run=$1 size=$2
  shift 2
  # Xvfb picks a free display and writes its number to the file once it listens.
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp "$@" 3>"$run/display" 2>"$run/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$run/display" ] && break
    sleep 0.1
  done
  [ -s "$run/display" ] || { echo "Xvfb did not report a display (see $run/xvfb.log)" >&2; exit 1; }
  display=":$(head -n1 "$run/display")"
}

stop_private_x() {
  if [ -n "$xvfb_pid" ] && [ "$xvfb_pid" -gt 1 ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
