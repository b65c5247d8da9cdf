#!/bin/bash
# Runs one Windows program under Wine with a build tree's own prefix (ctest's emulator).
#   usage: wine_exec.sh win64|win32 PREFIX PROGRAM.exe [ARGS...]
# The caller provides DISPLAY and, for win32, the registered i386 handler (dev/wow64.sh).
set -u
kind=$1 prefix=$2; shift 2
here=$(cd "$(dirname "$0")" && pwd)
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
