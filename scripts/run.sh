#!/bin/bash
# Builds Jorvane and starts it under Wine, against the demo server on loopback (the catalog, and the
# web player with the demo movies, which the player window opens where there is no Flash control).
#   scripts/run.sh [--win32] [--build-dir DIR] [--screenshot FILE]
# --win32          build and run the product (i686, through Wine's WoW64 mode); default win64
# --build-dir DIR  build tree to use (default build/win64 or build/win32, the presets' own)
# --screenshot F   save a PNG of the screen once MainWindow is up, then close the program
# With DISPLAY set and reachable the program shows there; otherwise on a private Xvfb.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
kind=win64 build= shot=
while [ $# -gt 0 ]; do
  case $1 in
    --win32) kind=win32 ;;
    --win64) kind=win64 ;;
    --build-dir) build=$2; shift ;;
    --screenshot) shot=$2; shift ;;
    *) echo "usage: $0 [--win32] [--build-dir DIR] [--screenshot FILE]" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$build" ] || build=$root/build/$kind
mkdir -p "$build"
build=$(cd "$build" && pwd)
case $build in
  "$root"/build/*) ;;
  *) echo "the build directory must lie under $root/build" >&2; exit 2 ;;
esac
[ -z "$shot" ] || shot=$(cd "$(dirname "$shot")" && pwd)/$(basename "$shot")

cd "$root"
scripts/setup.sh
if [ -n "$shot" ] && ! [ -x /usr/bin/import ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends imagemagick >/dev/null
fi
cmake --preset "$kind" -B "$build" >/dev/null
cmake --build "$build" --target jorvane demo_movies

. dev/wine_session.sh
if [ "$kind" = win32 ]; then
  wine_session_start "$root" --win32 "${build#"$root"/build/}"
else
  wine_session_start "$root" "${build#"$root"/build/}"
fi
demo_server_start "$root" --movies "$build/demo/movies"

program=$build/app/Jorvane.exe
if [ -z "$shot" ]; then
  cmake/wine_exec.sh "$kind" "$build/wineprefix" "$program"
  exit 0
fi

cmake/wine_exec.sh "$kind" "$build/wineprefix" "$program" &
pid=$!
# MainWindow is up once an X window of its size is mapped.
for _ in $(seq 200); do
  xwininfo -root -tree 2>/dev/null | grep -q ' 776x510+' && break
  sleep 0.1
done
sleep 1
import -window root "$shot"
echo "screenshot: $shot"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
