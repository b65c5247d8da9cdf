#!/bin/bash
# Takes the README's screenshots again: MainWindow, its tutorial page with the demo catalog, and
# the about window, under Wine on a private display, into docs/screenshots/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
[ -x /usr/bin/import ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends imagemagick >/dev/null
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target app.gallery
unset DISPLAY JV_DISPLAY
. scripts/wine-session.sh
wine_session_start "$root" win64
demo_server_start "$root"
mkdir -p docs/screenshots
for view in main tutorials about; do
  scripts/wine-exec.sh win64 "$root/build/win64/wineprefix" build/win64/tests/app/app.gallery.exe "$view" &
  pid=$!
  sleep 4
  # MainWindow is 776 x 510, centred on the 1280 x 800 screen.
  import -window root -crop 776x510+252+145 +repage "docs/screenshots/$view.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
echo "screenshots in docs/screenshots"
