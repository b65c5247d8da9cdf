#!/bin/bash
# A second Wine prefix for a build tree, in which the scripting component "VBScript.RegExp" is not
# registered, as on systems where that optional part of Windows is missing; tests run there to
# show the program carries on without it. ctest starts and stops it as a fixture.
#   usage: wine-prefix-no-regexp.sh start SOURCE_PREFIX PREFIX
#          wine-prefix-no-regexp.sh stop PREFIX
# start: makes PREFIX once from SOURCE_PREFIX (prepared first if needed), then starts its
# persistent wineserver and warms it up, as the Wine session does for the build's own prefix.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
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
  "$here/wine-prefix.sh" "$source"
  rm -rf "$prefix"
  mkdir -p "$prefix"
  # The system's files are linked, not copied: Wine only reads them. The registry and every other
  # file are copies of their own.
  big=(drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs)
  tar -C "$source" "${big[@]/#/--exclude=./}" -cf - . | tar -C "$prefix" -xf -
  for dir in "${big[@]}"; do
    [ -d "$source/$dir" ] && cp -al "$source/$dir" "$prefix/$dir"
  done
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

WINEPREFIX=$prefix $wineserver -p </dev/null >/dev/null 2>&1 || true
"$here/wine-exec.sh" win64 "$prefix" cmd /c exit </dev/null >/dev/null 2>&1 || true
("$here/wine-exec.sh" win64 "$prefix" explorer.exe /desktop </dev/null >/dev/null 2>&1 &)
exit 0
