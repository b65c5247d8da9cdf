#!/usr/bin/env bash
# Draws every picture of the program and its icon, and writes them next to this script.
# The results are committed, so building the program does not need ImageMagick; run this
# only after changing a drawing.
#
# Each picture is drawn three times, for displays at 100 %, 150 % and 200 %: NAME.png,
# NAME@150.png and NAME@200.png. A larger one is drawn at its own size (the same drawing with
# its coordinates scaled, rendered at eight times that size and averaged down), never enlarged
# from a smaller one. Its size is the 100 % size scaled and rounded to the nearest pixel
# (halves upwards), as the program scales its layouts.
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
SCALES=(100 150 200)

# A 100 % length at scale percent $2, rounded to the nearest pixel, halves upwards.
px() { echo $(( ($1 * $2 * 2 + 100) / 200 )); }
# The file of a picture at a scale: NAME.png at 100 %, NAME@SCALE.png otherwise.
out() { if [ "$2" = 100 ]; then echo "$here/$1.png"; else echo "$here/$1@$2.png"; fi; }
# The factor by which a drawing of 100 % size $1 is scaled for the size $2, as MVG wants it.
factor() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6g", b / a }'; }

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
  local name=$1 caption=$2 draw=$3 s size f
  for s in "${SCALES[@]}"; do
    size=$(px 60 "$s")
    f=$(factor 60 "$size")
    if [ "$s" = 100 ]; then transform=""; else transform="scale $f,$f "; fi
    png_out "PNG24:$(out "$name" "$s")" -size "$((size * 8))x$((size * 8))" "xc:$MAROON" \
      -fill white -stroke none \
      -draw "${transform}translate 120,40 $draw" \
      -scale "${size}x$size" \
      -font "$CJK_FONT" -pointsize "$(px 12 "$s")" -fill white -stroke none -gravity north \
      -annotate "+0+$(px 40 "$s")" "$caption"
  done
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

# ---------------------------------------------------------------------------------------------
# Skin button, 24 x 24: a white T-shirt on maroon (drawn eight times larger).
# ---------------------------------------------------------------------------------------------
# A drawing made eight times larger than its 100 % size, then averaged down, at every scale.
# Its -draw arguments are in the coordinates of the 100 % drawing, written DRAW:commands; they
# are scaled with the picture (MVG scales stroke widths along).
scaled_drawing() { # name png-type width height background draw-arguments...
  local name=$1 type=$2 width=$3 height=$4 background=$5 s w h transform a
  shift 5
  for s in "${SCALES[@]}"; do
    w=$(px "$width" "$s")
    h=$(px "$height" "$s")
    if [ "$s" = 100 ]; then transform=""; else transform="scale $(factor "$width" "$w"),$(factor "$height" "$h") "; fi
    local args=()
    for a in "$@"; do
      case $a in DRAW:*) args+=("${transform}${a#DRAW:}") ;; *) args+=("$a") ;; esac
    done
    png_out "$type:$(out "$name" "$s")" -size "$((w * 8))x$((h * 8))" "xc:$background" \
      "${args[@]}" -scale "${w}x$h"
  done
}

scaled_drawing skin PNG24 24 24 "$MAROON" \
  -fill white -stroke white -strokewidth 8 \
  -draw "DRAW:stroke-linejoin round path 'M 70,32 Q 96,84 122,32 L 180,62 L 160,100 L 142,90 L 142,164 L 50,164 L 50,90 L 32,100 L 12,62 Z'"

# ---------------------------------------------------------------------------------------------
# Login window icons on maroon: account 22 x 20 (a person), password 20 x 20 (a padlock).
# ---------------------------------------------------------------------------------------------
scaled_drawing account PNG24 22 20 "$MAROON" \
  -fill white -stroke none \
  -draw "DRAW:path 'M 36,148 L 36,136 C 36,96 60,84 88,84 C 116,84 140,96 140,136 L 140,148 Z'" \
  -fill white -stroke "$MAROON" -strokewidth 10 \
  -draw "DRAW:circle 88,52 88,20"

scaled_drawing password PNG24 20 20 "$MAROON" \
  -fill none -stroke white -strokewidth 16 \
  -draw "DRAW:path 'M 52,80 L 52,52 A 28,28 0 0 1 108,52 L 108,80'" \
  -fill white -stroke none \
  -draw "DRAW:roundrectangle 28,72 131,147 14,14" \
  -fill "$MAROON" \
  -draw "DRAW:roundrectangle 71.5,91.5 87.5,127.5 8,8"

# ---------------------------------------------------------------------------------------------
# Page button picture, 100 x 100: a white "Ps" on a rounded blue tile. The buttons sit on the
# white work area, so the corners outside the tile are opaque white.
# ---------------------------------------------------------------------------------------------
# Drawn four times larger and resized.
for s in "${SCALES[@]}"; do
  size=$(px 100 "$s")
  big=$((size * 4))
  if [ "$s" = 100 ]; then transform=""; else transform="scale $(factor 100 "$size"),$(factor 100 "$size") "; fi
  "$CONVERT" -size "${big}x$big" gradient:'rgb(40,150,240)-rgb(0,84,180)' "$work/ps_fill.png"
  "$CONVERT" -size "${big}x$big" xc:black -fill white -draw "${transform}roundrectangle 8,8 391,391 64,64" \
    "$work/ps_shape.png"
  png_out "PNG24:$(out ps_mark "$s")" -size "${big}x$big" xc:white \
    "$work/ps_fill.png" "$work/ps_shape.png" -composite \
    -font "$BOLD_FONT" -pointsize "$(px 210 "$s")" -fill white -stroke none -gravity center \
    -annotate "+0+$(px 4 "$s")" 'Ps' \
    -resize "${size}x$size"
done

# ---------------------------------------------------------------------------------------------
# Tree images, 80 x 15: five 16 x 15 images side by side (each drawn eight times larger on a
# transparent 128 x 120 cell): 0 yellow open folder, 1 dark screen, 2 green down arrow,
# 3 green check mark, 4 orange star. Transparent pixels carry white, the colour of the tree.
# ---------------------------------------------------------------------------------------------
tree_cell() { # index draw-commands
  local s w h transform
  for s in "${SCALES[@]}"; do
    w=$(px 16 "$s")
    h=$(px 15 "$s")
    if [ "$s" = 100 ]; then transform=""; else transform="scale $(factor 16 "$w"),$(factor 15 "$h") "; fi
    "$CONVERT" -size "$((w * 8))x$((h * 8))" xc:none -draw "${transform}stroke-linejoin round $2" -scale "${w}x$h" \
      "$work/tree$1-$s.png"
  done
}
tree_cell 0 "
  fill 'rgb(230,172,32)' stroke 'rgb(150,96,0)' stroke-width 8
  path 'M 3.5,107.5 L 3.5,19.5 L 43.5,19.5 L 51.5,27.5 L 107.5,27.5 L 107.5,51.5'
  fill 'rgb(255,214,72)'
  polygon 3.5,107.5 27.5,51.5 123.5,51.5 99.5,107.5"
tree_cell 1 "
  fill 'rgb(96,96,106)' stroke 'rgb(40,40,46)' stroke-width 8
  roundrectangle 3.5,3.5 123.5,83.5 6,6
  fill 'rgb(16,26,44)' stroke none
  rectangle 15.5,15.5 111.5,71.5
  fill 'rgb(40,40,46)'
  rectangle 47.5,87.5 79.5,103.5
  roundrectangle 23.5,103.5 103.5,119.5 4,4"
tree_cell 2 "
  fill 'rgb(52,178,52)' stroke 'rgb(0,110,0)' stroke-width 8
  polygon 43.5,3.5 83.5,3.5 83.5,59.5 115.5,59.5 63.5,111.5 11.5,59.5 43.5,59.5"
tree_cell 3 "
  fill none stroke 'rgb(0,110,0)' stroke-width 34 stroke-linecap round
  polyline 20,64 50,94 108,26
  stroke 'rgb(52,178,52)' stroke-width 20
  polyline 20,64 50,94 108,26"
tree_cell 4 "
  fill 'rgb(255,150,0)' stroke 'rgb(196,88,0)' stroke-width 6
  polygon 64,4 78,43 119,44 86,69 98,109 64,85 30,109 42,69 9,44 50,43"
for s in "${SCALES[@]}"; do
  png_out "PNG32:$(out tree_images "$s")" "$work"/tree[0-4]-"$s".png +append \
    -background white -alpha background
done

# ---------------------------------------------------------------------------------------------
# The red monster face: 16 x 16 as pixel art (logo.png and the 16-pixel icon images), larger
# sizes drawn at 256 x 256 and scaled down (the logo at 150 % and 200 %, the program icon).
# ---------------------------------------------------------------------------------------------
cat >"$work/face16.xpm" <<'XPM'
/* XPM */
static char *face16[] = {
"16 16 5 1",
". c None",
"o c #5A0000",
"r c #E62222",
"w c #FFFFFF",
"k c #000000",
".o............o.",
".oo..........oo.",
".oro........oro.",
".orroooooooorro.",
"orrrrrrrrrrrrrro",
"orrrrrrrrrrrrrro",
"orrrwwrrrrwwrrro",
"orrwkkwrrwkkwrro",
"orrwkkwrrwkkwrro",
"orrrwwrrrrwwrrro",
"orrrrrrrrrrrrrro",
"orroowoooowoorro",
"orrrowooooworrro",
".orrroooooorrro.",
".oorrrrrrrrrroo.",
"...oooooooooo...",
};
XPM
"$CONVERT" "$work/face16.xpm" -define png:color-type=6 "PNG32:$work/face16.png"
# The logo sits on maroon: its transparent pixels carry maroon.
png_out "PNG32:$here/logo.png" "$work/face16.png" -background "$MAROON" -alpha background

"$CONVERT" -size 256x256 xc:none -draw "stroke-linejoin round
  stroke '#5A0000' stroke-width 12 fill '#E62222'
  polygon 44,104 30,12 112,64
  polygon 212,104 226,12 144,64
  ellipse 128,148 114,100 0,360
  stroke-width 8 fill white
  circle 84,128 84,90
  circle 172,128 172,90
  stroke none fill black
  circle 92,136 92,116
  circle 164,136 164,116
  fill '#5A0000'
  path 'M 64,184 Q 128,250 192,184 Z'
  fill white
  polygon 88,188 110,188 99,210
  polygon 146,188 168,188 157,210" "$work/face256.png"
for s in 150 200; do
  size=$(px 16 "$s")
  png_out "PNG32:$(out logo "$s")" "$work/face256.png" -filter Box -resize "${size}x$size" \
    -background "$MAROON" -alpha background
done

# Program icon: 16, 32, 48 and 64 pixels, each in 16 colours, 256 colours and 32-bit colour.
# ImageMagick cannot write palette entries into an icon file, so it only writes raw pixels here:
# straight RGBA for the 32-bit images, and for the palette images the colours reduced to 16 or
# 256 (transparent parts on black); make_ico.py builds the file from them.
ico_args=()
for s in 16 32 48 64; do
  if [ "$s" = 16 ]; then src="$work/face16.png"; else
    src="$work/face$s.png"
    "$CONVERT" "$work/face256.png" -filter Box -resize "${s}x$s" "$src"
  fi
  "$CONVERT" "$src" -depth 8 "rgba:$work/ico$s.rgba"
  for n in 16 256; do
    "$CONVERT" "$src" -channel A -threshold 50% +channel -background black -alpha remove \
      +dither -colors "$n" -depth 8 "rgb:$work/ico${s}_$n.rgb"
  done
  ico_args+=("$s" "$work/ico$s.rgba" "$work/ico${s}_256.rgb" "$work/ico${s}_16.rgb")
done
"$PYTHON" "$here/make_ico.py" "$here/jorvane.ico" "${ico_args[@]}"

echo "written to $here"
