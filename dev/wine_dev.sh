# Sourced by developers (not by CI): a lasting Wine session for quick test loops.
#   . dev/wine_dev.sh win64|win32 [BUILD...]     then: ctest --preset win64 -R name
# BUILD names a tree under build/ (default: the preset's own), BUILD@DPI its prefix copy with the
# display at that DPI. The display is DISPLAY when it is reachable, else JV_DISPLAY or a private
# Xvfb; it, the prefixes' wineservers and (for win32) the i386 handler keep running afterwards.
_jv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$_jv_root/dev/wine_session.sh"
_jv_kind=${1:-win64}
[ $# -eq 0 ] || shift
if [ "$_jv_kind" = win32 ]; then
  wine_session_start "$_jv_root" --win32 "${@:-win32}"
else
  wine_session_start "$_jv_root" "${@:-win64}"
fi
wine_session_keep
