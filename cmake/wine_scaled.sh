#!/bin/bash
# The Wine prefixes of the scaled test runs (ctest's fixture): copies of a build's prefix whose
# display runs at another DPI, PREFIX-dpiN, each made once and given a warm server.
#   usage: wine_scaled.sh start|stop PREFIX DPI...
# The caller provides DISPLAY (the desktop process needs it).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../dev/wine_session.sh"
action=$1 base=$2
shift 2
for dpi in "$@"; do
  prefix=$base-dpi$dpi
  case $action in
    start)
      "$here/../dev/wine_prefix.sh" --dpi "$dpi" "$base" "$prefix"
      wine_prefix_warm "$prefix"
      ;;
    stop) WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -k 2>/dev/null || true ;;
    *) echo "usage: $0 start|stop PREFIX DPI..." >&2; exit 2 ;;
  esac
done
