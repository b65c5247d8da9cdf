#!/usr/bin/env bash
# Draws every picture of the program and its icon, and writes them next to this script.
# The results are committed, so building the program does not need ImageMagick; run this
# only after changing a drawing.
#
# Needs: ImageMagick 6 "convert" (Debian package imagemagick), the font
# WenQuanYi Micro Hei (fonts-wqy-microhei) for the Chinese captions, DejaVu Sans Bold
# (fonts-dejavu-core) for the "Ps" mark, and Python 3 (standard library only) for the icon file.
#
# Usage: assets/make_assets.sh            (writes into the folder of this script)
#        CONVERT=/path/to/convert assets/make_assets.sh
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
CONVERT=${CONVERT:-/usr/bin/convert}
PYTHON=${PYTHON:-python3}
CJK_FONT=${CJK_FONT:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}
BOLD_FONT=${BOLD_FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}

for f in "$CJK_FONT" "$BOLD_FONT"; do
  [ -r "$f" ] || { echo "missing font: $f" >&2; exit 1; }
done
command -v "$CONVERT" >/dev/null || { echo "missing ImageMagick convert: $CONVERT" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

MAROON='rgb(128,0,0)'

# Writes a PNG without time stamps or other chunks that change from run to run.
png_out() { # output-file convert-arguments...
  local out=$1
  shift
  "$CONVERT" "$@" -strip -define png:exclude-chunks=date,time "$out"
}

# ---------------------------------------------------------------------------------------------
# Feature buttons, 60 x 60: a white icon of about 30 x 30 above a white caption, on maroon.
# Each icon is drawn eight times larger (a 240 x 240 box whose top left corner is at
# 120,40 of a 480 x 480 canvas) and scaled down by averaging, which keeps straight edges
# on the pixel grid sharp and smooths the curves.
# ---------------------------------------------------------------------------------------------
nav_button() { # name caption draw-commands
  local name=$1 caption=$2 draw=$3
  png_out "PNG24:$here/$name.png" -size 480x480 "xc:$MAROON" \
    -fill white -stroke none \
    -draw "translate 120,40 $draw" \
    -scale 60x60 \
    -font "$CJK_FONT" -pointsize 12 -fill white -stroke none -gravity north \
    -annotate +0+40 "$caption"
}

M="fill '$MAROON' stroke '$MAROON'"   # maroon, for cut-outs
W="fill white stroke white"

nav_button nav_home '主 页' "
  rectangle 160,32 191,95
  polygon 120,16 236,124 200,124 200,231 40,231 40,124 4,124
  fill '$MAROON'
  rectangle 100,152 139,231"

nav_button nav_video '视频教程' "
  circle 112,112 112,8
  rectangle 112,192 235,215
  fill '$MAROON'
  circle 112,64 112,92
  circle 112,160 112,188
  circle 64,112 92,112
  circle 160,112 188,112
  circle 112,112 112,124"

nav_button nav_download '资源下载' "
  circle 76,116 76,64
  circle 136,92 136,24
  circle 184,124 184,80
  roundrectangle 24,100 223,167 44,44
  $M stroke-width 20
  polygon 104,104 135,104 135,176 168,176 120,228 72,176 104,176
  $W stroke-width 1 stroke none
  polygon 104,104 135,104 135,176 168,176 120,228 72,176 104,176"

nav_button nav_sketch '一键手绘' "
  fill none stroke white stroke-width 24
  circle 120,120 120,16
  stroke-linecap round stroke-width 20
  line 120,120 120,60
  line 120,120 164,148
  stroke none fill white
  circle 120,120 120,136"

nav_button nav_gallery '作品欣赏' "
  polygon 56,8 183,8 183,231 120,176 56,231
  fill '$MAROON'
  polygon 120,48 131,78 162,78 137,96 146,126 120,108 94,126 103,96 78,78 109,78"

nav_button nav_share '共享周边' "
  stroke white stroke-width 18 fill none
  line 64,120 176,52
  line 64,120 176,188
  stroke none fill white
  circle 64,120 64,88
  circle 176,52 176,20
  circle 176,188 176,220"

nav_button nav_live '直播间' "
  roundrectangle 80,8 159,151 40,40
  fill none stroke white stroke-width 18 stroke-linecap butt
  path 'M 52,104 A 68,68 0 0 0 188,104'
  line 120,180 120,224
  stroke-linecap round
  line 80,224 160,224"

nav_button nav_help '在线求助' "
  roundrectangle 8,24 231,175 44,44
  polygon 48,160 112,160 40,228
  fill '$MAROON'
  circle 68,100 68,116
  circle 120,100 120,116
  circle 172,100 172,116"

nav_button nav_more '更多应用' "
  roundrectangle 16,16 111,111 20,20
  roundrectangle 128,16 223,111 20,20
  roundrectangle 16,128 111,223 20,20
  roundrectangle 128,128 223,223 20,20"
