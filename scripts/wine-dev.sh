# Sourced by developers (not by CI): a lasting Wine session for quick test loops.
#   . scripts/wine-dev.sh win64|win32 [BUILD]     then: ctest --preset win64 -R name
# BUILD names a tree under build/ (default: the preset's own). The display is DISPLAY when it is
# reachable, else JV_DISPLAY or a private Xvfb; it, the prefix's wineserver and (for win32) the
# i386 handler keep running afterwards.
_jv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$_jv_root/scripts/wine-session.sh"
if [ "${1:-win64}" = win32 ]; then
  wine_session_start "$_jv_root" --win32 "${2:-win32}"
else
  wine_session_start "$_jv_root" "${2:-win64}"
fi
wine_session_keep
