#!/bin/bash
# Takes the README's screenshots again: MainWindow, its tutorial page with the demo catalog, the
# about window, MainWindow with a keyboard focus cue and the tutorial page in high contrast, under
# Wine on a private display, into docs/screenshots/; at 96 DPI (NAME.png) and with the display at
# 144 DPI (NAME-144.png).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
[ -x /usr/bin/import ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends imagemagick >/dev/null
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target gallery
unset DISPLAY JV_DISPLAY
. dev/wine_session.sh
wine_session_start "$root" win64 win64@144
demo_server_start "$root"
mkdir -p docs/screenshots
# MainWindow is 776 x 510 at 96 DPI and 1164 x 765 at 144, centred on the 1280 x 800 screen.
for shot in "::776x510+252+145" "-dpi144:-144:1164x765+58+17"; do
  IFS=: read -r prefix suffix crop <<<"$shot"
  for view in main tutorials about keyboard contrast; do
    cmake/wine_exec.sh win64 "$root/build/win64/wineprefix$prefix" build/win64/dev/gallery.exe "$view" &
    pid=$!
    sleep 4
    import -window root -crop "$crop" +repage "docs/screenshots/$view$suffix.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
done
echo "screenshots in docs/screenshots"
