#!/bin/sh
# A virtual display for the window tests.
#   xvfb.sh start DIR         starts Xvfb on the first free display number, which it
#                             picks itself (-displayfd) and which is kept in DIR/display
#   xvfb.sh run DIR COMMAND   runs COMMAND on that display, or with no display while
#                             none is started (CTest lists a program's tests so)
#   xvfb.sh stop DIR          stops it
# The server runs in the background with its output away from CTest's pipes, which CTest
# would otherwise wait on until it ends.
set -eu
action=$1
dir=$2
shift 2
case "$action" in
  start)
    mkdir -p "$dir"
    rm -f "$dir/display" "$dir/pid"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/pid"
    # Xvfb writes the number once it takes connections.
    for _ in $(seq 100); do
      [ -s "$dir/display" ] && exit 0
      kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
    ;;
  run)
    if [ -s "$dir/display" ]; then
      DISPLAY=":$(cat "$dir/display")"
      export DISPLAY
    fi
    exec "$@"
    ;;
  stop)
    [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/display" "$dir/pid"
    ;;
  *)
    echo "usage: $0 start|run|stop DIR [COMMAND...]" >&2
    exit 2
    ;;
esac
