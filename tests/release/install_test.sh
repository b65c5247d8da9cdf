#!/bin/bash
# Runs the installer test program in a Wine prefix of its own, made afresh, so the installer meets
# a machine it has never been on. Runs inside the win32 session (DISPLAY and the i386 handler).
#   usage: install_test.sh SETUP.exe CHECK.exe PREFIX MARKER-UNINSTALLER.exe
set -eu
setup=$1 check=$2 prefix=$3 marker=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -f "$setup" ] || { echo "no installer at $setup (the release.reproducible test makes it)"; exit 1; }

rm -rf "$prefix"
"$root/dev/wine_prefix.sh" "$prefix"
stop() { WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -k 2>/dev/null || true; }
trap stop EXIT
# A warm server and Wine's desktop process with detached output, as the session does for its own.
WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -p </dev/null >/dev/null 2>&1 || true
"$root/cmake/wine_exec.sh" win64 "$prefix" cmd /c exit </dev/null >/dev/null 2>&1 || true
("$root/cmake/wine_exec.sh" win64 "$prefix" explorer.exe /desktop </dev/null >/dev/null 2>&1 &)

# Folders above an install folder that Wine shows as others' to control, from the Unix file: one
# owned by another account (Wine reads its owner as Anonymous), one writable by everyone (Everyone
# may delete what it holds), one a symbolic link (a reparse point).
mkdir "$prefix/drive_c/Others" "$prefix/drive_c/Open" "$prefix/linked-target"
touch "$prefix/drive_c/Others/notes.txt"
chown -R 65534:65534 "$prefix/drive_c/Others"
chmod 0777 "$prefix/drive_c/Open"
ln -s "$prefix/linked-target" "$prefix/drive_c/Linked"

status=0
JV_WINE_PARENTS=1 JV_SETUP=$setup JV_MARKER_UNINSTALLER=$marker "$root/cmake/wine_exec.sh" win32 "$prefix" "$check" || status=$?
# A prefix is over a gigabyte: it stays only to look into a failure.
stop
[ "$status" != 0 ] || rm -rf "$prefix"
exit $status
