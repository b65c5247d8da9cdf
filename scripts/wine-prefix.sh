#!/bin/bash
# Prepares a Wine prefix for the program and its tests (once; a stamp marks it done):
# a CJK font from Debian under the face name the program asks for, unmanaged X11 windows
# (no window manager runs here, and Wine waits on every show or hide of a managed one).
#   usage: wine-prefix.sh PREFIX
set -eu
prefix=$1
stamp=$prefix/.jorvane-ready
[ -f "$stamp" ] && exit 0
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x $wineserver ] || wineserver=$(command -v wineserver)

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
