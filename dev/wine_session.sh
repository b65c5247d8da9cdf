# Sourced. What Windows programs need on this machine, in one place: an X display, the i386
# handler for the win32 build (dev/wow64.sh), a prepared prefix with a warm wineserver per
# build tree, and the demo catalog server. Everything a session starts, it stops again.
#   wine_session_start ROOT [--win32] BUILD...
#                                      BUILD names a tree under ROOT/build (win64, win32, ...);
#                                      BUILD@DPI its prefix copy with the display at DPI
#                                      (ROOT/build/BUILD/wineprefix-dpiDPI); --win32: i686
#                                      programs will run too
#   wine_session_keep                  leave it all running after the shell ends (wine_dev.sh)
#   wine_free_display [FROM]           the first free X display number from FROM (90)
#   wine_prefix_warm PREFIX            a prepared prefix's persistent server, warm-up run and
#                                      desktop process (what the session does for each build)
#   demo_server_start ROOT [OPTION...] the demo server on loopback port 80, serving the demo catalog
#                                      the native build makes (built here first); OPTIONs go to
#                                      demo_server.py (--movies DIR, ...)
here_ws=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here_ws/wow64.sh"

WS_XVFB_PID=
WS_PREFIXES=()
WS_WOW64=0
WS_DEMO_PID=

wine_session_stop() {
  local p
  [ -z "$WS_DEMO_PID" ] || kill "$WS_DEMO_PID" 2>/dev/null || true
  for p in "${WS_PREFIXES[@]}"; do WINEPREFIX=$p /usr/lib/wine/wineserver64 -k 2>/dev/null || true; done
  [ -z "$WS_XVFB_PID" ] || kill "$WS_XVFB_PID" 2>/dev/null || true
  [ "$WS_WOW64" = 0 ] || wow64_unregister
  return 0
}

wine_session_keep() {
  trap - EXIT
}

# Runs a command with none of the shell's descriptors above 2 open. What a session starts can
# outlive its caller (the display, a prefix's server); it must not hold, say, the lock file of a
# caller running under flock, or the lock stays taken for as long as the server runs.
ws_bare_fds() {
  local fd
  for fd in /proc/$BASHPID/fd/*; do
    fd=${fd##*/}
    [ "$fd" -le 2 ] || eval "exec $fd>&-" 2>/dev/null || true
  done
  "$@"
}

# A reachable display: DISPLAY (or JV_DISPLAY) as given, else a private Xvfb on a free number.
ws_display() {
  [ -n "${JV_DISPLAY:-}" ] && export DISPLAY=$JV_DISPLAY
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n=${DISPLAY:-}
  n=${n#:}
  if [ -z "$n" ]; then
    # Never another run's display: tests focus windows and send real keys there.
    n=$(wine_free_display) || { echo "wine_session: no free X display number" >&2; return 1; }
  fi
  (ws_bare_fds exec Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp) >/dev/null 2>&1 &
  WS_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "wine_session: no X display on $DISPLAY" >&2
  return 1
}

# wine_free_display [FROM]: the first X display number from FROM (90) that no X server holds.
wine_free_display() {
  local n
  for n in $(seq "${1:-90}" 599); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return 0; }
  done
  return 1
}

wine_session_start() {
  local root=$1; shift
  local b prefix
  trap wine_session_stop EXIT
  ws_display
  if [ "${1:-}" = --win32 ]; then
    shift
    wow64_prepare "$root/build/wow64"
    # A handler that is there already belongs to another run; it stays.
    if ! wow64_registered; then
      wow64_register "$root/build/wow64"
      WS_WOW64=1
    fi
  fi
  for b in "$@"; do
    prefix=$root/build/${b%@*}/wineprefix
    if [ "$b" != "${b%@*}" ]; then
      "$here_ws/wine_prefix.sh" --dpi "${b#*@}" "$prefix" "$prefix-dpi${b#*@}"
      prefix=$prefix-dpi${b#*@}
    else
      "$here_ws/wine_prefix.sh" "$prefix"
    fi
    WS_PREFIXES+=("$prefix")
    wine_prefix_warm "$prefix"
  done
}

wine_prefix_warm() {
  local prefix=$1
  # A persistent server and one warm-up run: each program then starts in a fraction of a
  # second. A server already running for the prefix is used as it is.
  (WINEPREFIX=$prefix ws_bare_fds /usr/lib/wine/wineserver64 -p) </dev/null >/dev/null 2>&1 || true
  (ws_bare_fds "$here_ws/../cmake/wine_exec.sh" win64 "$prefix" cmd /c exit) </dev/null >/dev/null 2>&1 || true
  # Wine's desktop process, started here with detached output; otherwise a test's first window
  # starts it, and it holds that test runner's output pipe for as long as it lives.
  (ws_bare_fds "$here_ws/../cmake/wine_exec.sh" win64 "$prefix" explorer.exe /desktop </dev/null >/dev/null 2>&1 &)
}

# The demo server on 127.0.0.1:80, where the build's default server setting points. It serves the
# demo catalog that the native build makes from demo/catalog.csv (catalog_make is a native
# program), demo/'s version document, the web player and, given --movies, the demo movies. A
# server already there is used as it is.
demo_server_start() {
  local root=$1 catalog=$1/build/native/demo/config.html
  shift
  (exec 3<>/dev/tcp/127.0.0.1/80) 2>/dev/null && return 0
  if ! (cd "$root" && cmake --preset native >/dev/null && cmake --build --preset native --target demo_catalog >/dev/null); then
    echo "wine_session: the demo catalog could not be made (cmake --build --preset native --target demo_catalog)" >&2
    return 1
  fi
  (ws_bare_fds exec python3 "$root/demo/demo_server.py" --port 80 --catalog "$catalog" "$@") &
  WS_DEMO_PID=$!
  for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/80) 2>/dev/null && return 0; sleep 0.1; done
  echo "wine_session: the demo server did not start on port 80" >&2
  return 1
}
