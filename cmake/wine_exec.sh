#!/bin/bash
# Runs one Windows program under Wine with a build tree's own prefix (ctest's emulator).
#   usage: wine_exec.sh win64|win32 PREFIX PROGRAM.exe [ARGS...]
# The caller provides DISPLAY and, for win32, the registered i386 handler (dev/wow64.sh).
set -u
kind=$1 prefix=$2; shift 2
here=$(cd "$(dirname "$0")" && pwd)
# JV_MACHINE_LOCK: a test that takes something of the whole machine (a fixed port) waits for the
# lock of that name. flock -o: Wine and what it starts must not inherit the lock's descriptor.
if [ -n "${JV_MACHINE_LOCK:-}" ]; then
  lock=/tmp/jorvane-$JV_MACHINE_LOCK.lock
  unset JV_MACHINE_LOCK
  exec flock -o "$lock" "$0" "$kind" "$prefix" "$@"
fi
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all}
# JV_WINEDLLOVERRIDES: a test's own overrides, ahead of these.
export WINEDLLOVERRIDES="${JV_WINEDLLOVERRIDES:+$JV_WINEDLLOVERRIDES;}mscoree,mshtml=;winemenubuilder.exe=d"
# Wine honours the proxy variables even for loopback addresses.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
if [ "$kind" = win32 ]; then
  export QEMU_SET_ENV="LD_PRELOAD=$here/../build/wow64/trapfix/\$LIB/trapfix.so"
  exec wine "$@"
fi
exec /usr/lib/wine/wine64 "$@"
