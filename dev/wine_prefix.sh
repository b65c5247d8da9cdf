#!/bin/bash
# Prepares a Wine prefix for the program and its tests (once; a stamp marks it done):
# a CJK font from Debian under the face name the program asks for, unmanaged X11 windows
# (no window manager runs here, and Wine waits on every show or hide of a managed one).
#   usage: wine_prefix.sh PREFIX
#          wine_prefix.sh --copy BASE PREFIX
#          wine_prefix.sh --dpi N BASE PREFIX
# --copy makes PREFIX afresh as a copy of the prefix BASE (prepared first): the system folders,
# which nothing writes, shared through hard links; the registry and every other file copies of
# their own. --dpi makes such a copy once, with its display at N DPI (Wine reads it per prefix,
# when a program starts).
set -eu
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x $wineserver ] || wineserver=$(command -v wineserver)

if [ "$1" = --copy ]; then
  base=$2 prefix=$3
  "$0" "$base"
  rm -rf "$prefix"
  mkdir -p "$prefix"
  shared=(system32 syswow64 winsxs)
  tar -C "$base" "${shared[@]/#/--exclude=./drive_c/windows/}" --exclude=./.jorvane-ready -cf - . | tar -C "$prefix" -xf -
  for d in "${shared[@]}"; do
    [ ! -d "$base/drive_c/windows/$d" ] || cp -al "$base/drive_c/windows/$d" "$prefix/drive_c/windows/$d"
  done
  exit 0
fi

if [ "$1" = --dpi ]; then
  dpi=$2 base=$3 prefix=$4
  stamp=$prefix/.jorvane-ready
  [ -f "$stamp" ] && exit 0
  "$0" --copy "$base" "$prefix"
  WINEPREFIX=$prefix $wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  WINEPREFIX=$prefix $wineserver -w
  touch "$stamp"
  exit 0
fi

prefix=$1
stamp=$prefix/.jorvane-ready
[ -f "$stamp" ] && exit 0
export WINEPREFIX=$prefix

mkdir -p "$prefix"
# Made by the 64-bit loader, so a WoW64 prefix's services run natively.
$wine64 wineboot.exe --init >/dev/null 2>&1 || true
$wineserver -w

font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
cp "$font" "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
link='"wqy-microhei.ttc,WenQuanYi Micro Hei"'
reg=$prefix/jorvane.reg
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
  printf '"微软雅黑"="WenQuanYi Micro Hei"\r\n"Microsoft YaHei"="WenQuanYi Micro Hei"\r\n"SimSun"="WenQuanYi Micro Hei"\r\n"宋体"="WenQuanYi Micro Hei"\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
  for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Liberation Sans" "Microsoft Sans Serif"; do
    printf '"%s"=hex(7):%s\r\n' "$face" "$(printf '%s\0\0' "${link//\"/}" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v | tr -s ' \n' ',' | sed 's/^,//; s/,$//')"
  done
  printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n"Decorated"="N"\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\DllOverrides]\r\n"winemenubuilder.exe"=""\r\n'
} | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$reg"
$wine64 regedit /s "$reg" >/dev/null 2>&1
$wineserver -w
# A prefix initialised while another server ran can keep a stuck RpcSs: start clean.
$wineserver -k 2>/dev/null || true
touch "$stamp"
