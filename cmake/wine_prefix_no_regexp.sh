#!/bin/bash
# A second Wine prefix for a build tree, in which the scripting component "VBScript.RegExp" is not
# registered, as on systems where that optional part of Windows is missing; tests run there to
# show the program carries on without it. ctest starts and stops it as a fixture.
#   usage: wine_prefix_no_regexp.sh start SOURCE_PREFIX PREFIX
#          wine_prefix_no_regexp.sh stop PREFIX
# start: makes PREFIX once from SOURCE_PREFIX (prepared first if needed), then starts its
# persistent wineserver and warms it up, as the Wine session does for the build's own prefix.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../dev/wine_session.sh"
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x $wineserver ] || wineserver=$(command -v wineserver)
regexp_clsid='{3F4DACA4-160D-11D2-A8E9-00104B365C9F}'

if [ "$1" = stop ]; then
  WINEPREFIX=$2 $wineserver -k 2>/dev/null || true
  exit 0
fi
[ "$1" = start ] || { echo "usage: $0 start SOURCE PREFIX | stop PREFIX" >&2; exit 2; }
source=$2 prefix=$3

stamp=$prefix/.jorvane-no-regexp
if [ ! -f "$stamp" ]; then
  "$here/../dev/wine_prefix.sh" --copy "$source" "$prefix"
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # The ProgID, the class and, for 32-bit processes under WoW64, the class's 32-bit copy.
  for key in 'HKCR\VBScript.RegExp' "HKCR\\CLSID\\$regexp_clsid" \
             "HKLM\\Software\\Classes\\Wow6432Node\\CLSID\\$regexp_clsid"; do
    $wine64 reg delete "$key" /f >/dev/null 2>&1 || true
  done
  if $wine64 reg query 'HKCR\VBScript.RegExp' >/dev/null 2>&1; then
    echo "VBScript.RegExp is still registered in $prefix" >&2
    exit 1
  fi
  $wineserver -w
  $wineserver -k 2>/dev/null || true
  touch "$stamp"
fi

wine_prefix_warm "$prefix"
exit 0
