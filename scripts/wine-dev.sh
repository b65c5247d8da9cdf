# Sourced by developers (not by CI): a lasting Wine session for quick test loops.
#   . scripts/wine-dev.sh win64|win32 [BUILD_DIR]     then: ctest --test-dir BUILD_DIR -R name
# BUILD_DIR defaults to build/win64 or build/win32. Keeps Xvfb (:99, or JV_DISPLAY), the prefix's
# wineserver and (for win32) the i386 handler running afterwards.
_jv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$_jv_root/scripts/wow64.sh"
export DISPLAY=${JV_DISPLAY:-:99}
if ! xdpyinfo >/dev/null 2>&1; then
  (Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &)
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
if [ "${1:-win64}" = win32 ]; then
  wow64_prepare "$_jv_root/build/wow64" && wow64_register "$_jv_root/build/wow64"
fi
_jv_build=$(cd "${2:-$_jv_root/build/${1:-win64}}" && pwd)
"$_jv_root/scripts/wine-prefix.sh" "$_jv_build/wineprefix"
WINEPREFIX=$_jv_build/wineprefix /usr/lib/wine/wineserver64 -p </dev/null >/dev/null 2>&1
# Warm-up with detached output, so the services Wine starts never hold a test runner's pipes.
"$_jv_root/scripts/wine-exec.sh" win64 "$_jv_build/wineprefix" cmd /c exit </dev/null >/dev/null 2>&1
("$_jv_root/scripts/wine-exec.sh" win64 "$_jv_build/wineprefix" explorer.exe /desktop </dev/null >/dev/null 2>&1 &)
