#!/bin/bash
# Signs one Windows program file in place with the publisher's certificate (make_packages.cmake and
# the installer script run it; scripts/release.sh --sign-cert sets the variables):
#   JV_SIGN_CERT       PEM certificate, or PKCS#12 file when JV_SIGN_KEY is empty
#   JV_SIGN_KEY        PEM key
#   JV_SIGN_PASS_FILE  file holding the key's password, or empty
#   JV_SIGN_URL        the publisher's web site, shown with the signature
# The signing time is SOURCE_DATE_EPOCH and no time-stamp server is asked, so the same file signed
# with the same key gives the same bytes.
#   usage: sign.sh FILE
set -eu
file=$1
args=(sign -h sha256 -n Jorvane -st "$SOURCE_DATE_EPOCH")
if [ -n "${JV_SIGN_KEY:-}" ]; then
  args+=(-certs "$JV_SIGN_CERT" -key "$JV_SIGN_KEY")
else
  args+=(-pkcs12 "$JV_SIGN_CERT")
fi
[ -z "${JV_SIGN_PASS_FILE:-}" ] || args+=(-readpass "$JV_SIGN_PASS_FILE")
[ -z "${JV_SIGN_URL:-}" ] || args+=(-i "$JV_SIGN_URL")
signed=$file.signed
rm -f "$signed"
osslsigncode "${args[@]}" -in "$file" -out "$signed" >/dev/null
mv "$signed" "$file"
