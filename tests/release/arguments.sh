#!/bin/bash
# The release command's checks of its options and of the checkout, without building anything
# (scripts/release.sh --check).
#   usage: arguments.sh SOURCE WORK
# SOURCE is the repository; WORK a scratch folder, emptied first.
set -u
src=$(cd "$1" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
release=$src/scripts/release.sh
failed=0 passed=0

# expect ok|bad [MESSAGE-PART] -- ARGS...: runs the checks in the sources (whatever their state);
# a refusal must name what it refuses.
expect() {
  local want=$1 part=$2
  shift 3
  local out rc=0
  out=$("$release" --check --allow-dirty "$@" 2>&1) || rc=$?
  if { [ "$want" = ok ] && [ $rc = 0 ]; } || { [ "$want" = bad ] && [ $rc = 2 ] && [[ $out == *"$part"* ]]; }; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED: expected %s%s for' "$want" "${part:+ naming '$part'}"
    printf " '%s'" "$@"
    printf ', got exit %s:\n%s\n' "$rc" "$out"
  fi
}

# Values: what a host and a URL need, and nothing a quote, a shell, CMake, C++ or the installer
# script would read as more than text.
expect ok '' -- --server example.com
expect ok '' -- --server 127.0.0.1:8080
expect ok '' -- --server tutorials-1.example.com:65535
expect ok '' -- --site https://example.com --forum http://bbs.example.com/
expect ok '' -- --forum 'http://example.com:8080/a/b?x=1&y=%20#top'
expect ok '' -- --publisher 'Jorvane论坛'
expect ok '' -- --web-player https://example.com/player/ --movie-hosts example.com,movies.example.com:8080
expect ok '' -- --web-player https://example.com/tutorials/play.html
expect ok '' -- --publisher "O'Brien & Co. (Beijing)"
expect bad --server -- --server 'example.com;rm'
expect bad --server -- --server 'example.com:80;'
expect bad --server -- --server 'exa mple.com'
expect bad --server -- --server '"example.com"'
expect bad --server -- --server "'example.com'"
expect bad --server -- --server 'example.$HOME'
expect bad --server -- --server 'example.`id`'
expect bad --server -- --server ''
expect bad --server -- --server ':80'
expect bad --server -- --server 'example.com:'
expect bad --server -- --server 'example.com:0'
expect bad --server -- --server 'example.com:65536'
expect bad --server -- --server 'http://example.com'
expect bad --server -- --server '-example.com'
expect bad --server -- --server 'example.com\'
expect bad --site -- --site 'example.com'
expect bad --site -- --site 'ftp://example.com/'
expect bad --site -- --site 'http://'
expect bad --site -- --site 'http:///path'
expect bad --site -- --site 'http://example.com/a;b'
expect bad --site -- --site 'http://example.com/a b'
expect bad --site -- --site 'http://example.com/"'
expect bad --site -- --site "http://example.com/'"
expect bad --site -- --site 'http://example.com/$x'
expect bad --site -- --site 'http://example.com/`x`'
expect bad --site -- --site 'http://example.com/a\b'
expect bad --site -- --site 'http://example.com/??='
expect bad --site -- --site 'http://ex;ample.com/'
expect bad --site -- --site 'https://example.com/?x=1'
expect bad --site -- --site 'https://example.com/#top'
expect bad --forum -- --forum 'http://bbs.example.com;/x'
expect bad --forum -- --forum 'bbs.example.com'
expect bad --web-player -- --web-player 'https://example.com/player/?x=1'
expect bad --web-player -- --web-player 'https://example.com/player/#top'
expect bad --web-player -- --web-player 'https://example.com/player'
expect bad --web-player -- --web-player 'https://example.com/a;b'
expect bad --movie-hosts -- --movie-hosts 'example.com,'
expect bad --movie-hosts -- --movie-hosts 'example.com,,b.com'
expect bad --movie-hosts -- --movie-hosts 'example.com;b.com'
expect bad --movie-hosts -- --movie-hosts 'example.com b.com'
expect bad --movie-hosts -- --movie-hosts ''
expect bad --publisher -- --publisher ''
expect bad --publisher -- --publisher 'A;B'
expect bad --publisher -- --publisher 'A "B"'
expect bad --publisher -- --publisher 'A$B'
expect bad --publisher -- --publisher 'A\B'
expect bad --publisher -- --publisher 'A`B`'
expect bad --publisher -- --publisher ' leading space'
expect bad --publisher -- --publisher "$(printf 'line\nbreak')"
expect bad --publisher -- --publisher "$(printf '%0101d' 0)"
expect bad --server -- --server
expect bad usage -- --unknown value
expect bad usage -- example.com

# Signing material: checked before any build.
keys=$work/keys
mkdir -p "$keys"
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj '/CN=Jorvane Test' \
  -keyout "$keys/key.pem" -out "$keys/cert.pem" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj '/CN=Other' \
  -keyout "$keys/other.pem" -out "$keys/other-cert.pem" 2>/dev/null
echo secret >"$keys/pass"
echo wrong >"$keys/wrong"
openssl pkcs12 -export -in "$keys/cert.pem" -inkey "$keys/key.pem" -passout "file:$keys/pass" -out "$keys/both.p12"
expect ok '' -- --sign-cert "$keys/cert.pem" --sign-key "$keys/key.pem"
expect ok '' -- --sign-cert "$keys/both.p12" --sign-pass-file "$keys/pass"
expect bad --sign-key -- --sign-cert "$keys/cert.pem" --sign-key "$keys/other.pem"
expect bad --sign-cert -- --sign-cert "$keys/cert.pem"
expect bad --sign-cert -- --sign-cert "$keys/both.p12" --sign-pass-file "$keys/wrong"
expect bad --sign-cert -- --sign-cert "$keys/missing.pem" --sign-key "$keys/key.pem"
expect bad --sign-cert -- --sign-key "$keys/key.pem"

# The checkout: a clone whose release command is this one, committed there.
if ! git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "release arguments: $passed passed, $failed failed (the checkout checks need a git checkout)"
  [ "$failed" = 0 ]
  exit
fi
clone=$work/clone
git clone --quiet "$src" "$clone"
cp "$release" "$clone/scripts/release.sh"
git -C "$clone" -c user.name=test -c user.email=test@example.com commit --quiet -am 'release command under test' || true
check() {  # check WANT PART DIR [ARGS...]: the checkout checks, in DIR
  local want=$1 part=$2 dir=$3
  shift 3
  local out rc=0
  out=$(cd "$dir" && scripts/release.sh --check "$@" 2>&1) || rc=$?
  if { [ "$want" = ok ] && [ $rc = 0 ] && [[ $out == *"$part"* ]]; } ||
     { [ "$want" = bad ] && [ $rc = 2 ] && [[ $out == *"$part"* ]]; }; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED: %s: expected %s with "%s", got exit %s:\n%s\n' "$dir" "$want" "$part" "$rc" "$out"
  fi
}
check ok "would build $(sed -n 's/^project(Jorvane VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt") " "$clone"
# A stray untracked file (a picture that a glob would pick up) and a changed file each make the
# checkout dirty; --allow-dirty builds it under a -dirty name.
touch "$clone/assets/stray.png"
check bad 'assets/stray.png' "$clone"
check ok '-dirty of commit' "$clone" --allow-dirty
rm "$clone/assets/stray.png"
echo >>"$clone/README.md"
check bad 'README.md' "$clone"
git -C "$clone" checkout --quiet README.md
# Outside git, the time stamp must be given.
plain=$work/plain
mkdir -p "$plain"
git -C "$clone" archive HEAD | tar -C "$plain" -xf -
check bad 'SOURCE_DATE_EPOCH' "$plain"
SOURCE_DATE_EPOCH=1700000000 check ok 'time stamp 1700000000' "$plain"
# A checkout that git refuses to read (another owner's: "dubious ownership") is refused, not taken
# for a plain folder.
if [ "$(id -u)" = 0 ]; then
  chown -R nobody "$clone"
  HOME=$work GIT_CONFIG_GLOBAL=/dev/null check bad 'git cannot read this checkout' "$clone"
  chown -R root "$clone"
else
  echo "skipped: the other owner's checkout needs root"
fi

rm -rf "$work"
echo "release arguments: $passed passed, $failed failed"
[ "$failed" = 0 ]
