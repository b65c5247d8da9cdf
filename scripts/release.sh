#!/bin/bash
# Builds the release packages of the program (i686, Release, stripped) for a publisher's servers.
#   scripts/release.sh [--server HOST[:PORT]] [--site URL] [--forum URL] [--web-player URL]
#                      [--movie-hosts HOST[:PORT],...]
# --server HOST[:PORT]  the web server with /kest/config.html and /kest/Vditionh.txt
# --site URL            the web site, whose root page the update notice opens
# --forum URL           the forum site, to which the board paths are appended
# --web-player URL      the web player's page, opened where there is no Flash control
#                       (default: the site followed by player/)
# --movie-hosts LIST    the hosts whose movies the web player plays, HOST (any port) or HOST:PORT,
#                       separated by commas (default: the server's host name)
# Left out, each stays the loopback demo host. The program reads no configuration: the hosts are
# built into it.
#
# Writes dist/Jorvane-VERSION-win32.zip, dist/Jorvane-VERSION-setup.exe,
# dist/Jorvane-VERSION-web-player.zip and dist/SHA256SUMS, from a
# build tree of its own (build/release, made afresh). Every time stamp inside the packages is the
# last commit's, so the same commit and hosts give the same bytes in any folder, on any Debian 12
# machine set up by scripts/setup.sh.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

usage() {
  echo "usage: $0 [--server HOST[:PORT]] [--site URL] [--forum URL] [--web-player URL] [--movie-hosts HOST[:PORT],...]" >&2
  exit 2
}
server= site= forum= web_player= movie_hosts=
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --server) server=$2 ;;
    --site) site=$2 ;;
    --forum) forum=$2 ;;
    --web-player) web_player=$2 ;;
    --movie-hosts) movie_hosts=$2 ;;
    *) usage ;;
  esac
  shift 2
done

# The hosts end up in C++ string literals and in the installer script: plain host names and URLs
# only, no quotes, spaces, backslashes or dollar signs.
settings=()
if [ -n "$server" ]; then
  [[ $server =~ ^[A-Za-z0-9.-]+(:[0-9]{1,5})?$ ]] || { echo "release: --server takes HOST or HOST:PORT, not '$server'" >&2; exit 2; }
  settings+=(-DJV_WEB_SERVER="$server")
fi
url='^https?://[A-Za-z0-9.-]+(:[0-9]{1,5})?(/[A-Za-z0-9._~/?#@!&()*+,;=%:-]*)?$'
if [ -n "$site" ]; then
  [[ $site =~ $url ]] || { echo "release: --site takes an http:// or https:// URL, not '$site'" >&2; exit 2; }
  [[ $site =~ ^https?://[^/]+$ ]] && site=$site/  # the root page
  settings+=(-DJV_WEB_SITE="$site")
fi
if [ -n "$forum" ]; then
  [[ $forum =~ $url ]] || { echo "release: --forum takes an http:// or https:// URL, not '$forum'" >&2; exit 2; }
  while [ "${forum%/}" != "$forum" ]; do forum=${forum%/}; done  # the board paths bring their own
  settings+=(-DJV_FORUM_SITE="$forum")
fi
if [ -n "$web_player" ]; then
  # The program appends ?movie=...: no query or fragment of its own.
  [[ $web_player =~ ^https?://[A-Za-z0-9.-]+(:[0-9]{1,5})?(/[A-Za-z0-9._~/%-]*)?$ ]] ||
    { echo "release: --web-player takes an http:// or https:// URL without ? or #, not '$web_player'" >&2; exit 2; }
  [[ $web_player =~ ^https?://[^/]+$ ]] && web_player=$web_player/
  settings+=(-DJV_WEB_PLAYER="$web_player")
fi
if [ -n "$movie_hosts" ]; then
  host='[A-Za-z0-9.-]+(:[0-9]{1,5})?'
  [[ $movie_hosts =~ ^$host(,$host)*$ ]] || { echo "release: --movie-hosts takes HOST[:PORT],..., not '$movie_hosts'" >&2; exit 2; }
  settings+=(-DJV_MOVIE_HOSTS="$movie_hosts")
fi

scripts/setup.sh

# The packages' one time stamp: the last commit's, or the given one outside a git checkout.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release: warning: uncommitted changes are built in; the packages will not match the last commit's" >&2
  fi
elif [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  echo "release: not a git checkout; set SOURCE_DATE_EPOCH to the sources' time" >&2
  exit 2
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8

start=$SECONDS
rm -rf build/release dist
cmake --preset release "${settings[@]}" >/dev/null
cmake --build --preset release -j "$(nproc)"
mkdir dist
cp build/release/packages/* dist/
(cd dist && sha256sum --check --quiet SHA256SUMS)

echo "release: dist/ in $((SECONDS - start)) s"
stat -c '  %10s  %n' dist/*
