# Sourced. Starts what Windows programs need here and stops it again on exit:
# an Xvfb display, the i386 handler for win32 (scripts/wow64.sh), a prepared prefix and a warm
# wineserver per build tree.
#   wine_session_start ROOT BUILD...   (BUILD is win64 or win32; prefixes live in ROOT/build/BUILD)
here_ws=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here_ws/wow64.sh"

WS_XVFB_PID=
WS_PREFIXES=()
WS_WOW64=0

wine_session_stop() {
  local p
  for p in "${WS_PREFIXES[@]}"; do WINEPREFIX=$p /usr/lib/wine/wineserver64 -k 2>/dev/null || true; done
  [ -n "$WS_XVFB_PID" ] && kill "$WS_XVFB_PID" 2>/dev/null
  [ "$WS_WOW64" = 1 ] && wow64_unregister
  return 0
}

wine_session_start() {
  local root=$1; shift
  local b n
  trap wine_session_stop EXIT
  if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    for n in $(seq 90 120); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break; done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    WS_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  fi
  for b in "$@"; do
    if [ "$b" = win32 ]; then
      wow64_prepare "$root/build/wow64"
      wow64_register "$root/build/wow64"
      WS_WOW64=1
    fi
  done
  for b in "$@"; do
    local prefix=$root/build/$b/wineprefix
    "$here_ws/wine-prefix.sh" "$prefix"
    WS_PREFIXES+=("$prefix")
    # A persistent server and one warm-up run: each program then starts in a fraction of a second.
    WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -p </dev/null >/dev/null 2>&1 || true  # may run already
    "$here_ws/wine-exec.sh" win64 "$prefix" cmd /c exit </dev/null >/dev/null 2>&1 || true
    # Wine's desktop process, started here with detached output; otherwise a test's first window
    # starts it, and it holds that test runner's output pipe for as long as it lives.
    ("$here_ws/wine-exec.sh" win64 "$prefix" explorer.exe /desktop </dev/null >/dev/null 2>&1 &)
  done
}
