#!/bin/bash
# Builds the release packages of the program (i686, Release, stripped) for a publisher's servers.
#   scripts/release.sh [OPTION VALUE]... [--allow-dirty] [--check]
# --server HOST[:PORT]    the web server with /kest/config.html and /kest/Vditionh.txt
# --site URL              the web site, whose root page the update notice opens
# --forum URL             the forum site, to which the board paths are appended
# --web-player URL        the web player's page, opened where there is no Flash control
#                         (default: the site followed by player/)
# --movie-hosts LIST      the hosts whose movies the web player plays, HOST (any port) or HOST:PORT,
#                         separated by commas (default: the server's host name)
# --publisher NAME        the publisher named in the program's version information and the installer
# --sign-cert FILE        signs the program, the uninstaller, the installer and the publisher tools'
#                         programs with this certificate:
# --sign-key FILE           PEM certificate and PEM key, or a PKCS#12 file alone (without --sign-key)
# --sign-pass-file FILE     the key's password, if it has one
# --allow-dirty           builds uncommitted or untracked changes too; the file names then say -dirty
# --check                 checks the options and the checkout, says what would be built, builds nothing
# Left out, the hosts stay the loopback demo host. The program reads no configuration: the hosts are
# built into it.
#
# Writes into dist/ the packages (Jorvane-VERSION-win32.zip, Jorvane-VERSION-setup.exe,
# Jorvane-VERSION-web-player.zip, Jorvane-VERSION-publisher-tools.zip), SHA256SUMS over every
# package and BUILDINFO (what was built from what, with which tools), from a build tree of its own
# (build/release, made afresh). Every time stamp inside the packages is the last commit's, so the
# same commit and options give the same bytes in any folder, on any Debian 12 machine set up by
# scripts/setup.sh; a signature's time is that time too, so a signed build is the same with the
# same key.
set -eu
# Character classes, sorting and messages the same whatever the caller's locale.
export LC_ALL=C.UTF-8
# Signing only when asked for here.
unset JV_SIGN_CERT JV_SIGN_KEY JV_SIGN_PASS_FILE
root=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$root"

fail() {
  echo "release: $*" >&2
  exit 2
}

# Value checks: each succeeds when its one argument is acceptable. The values end up in C++ string
# literals, in the installer script, in the resource script and on command lines, so each admits
# only what a host, a URL or a name needs: never quotes, spaces (names aside), backslashes, dollar
# signs, backticks or semicolons.
check_host() {  # HOST or HOST:PORT
  [[ $1 =~ ^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$ ]] || return 1
  [[ $1 != *:* ]] || { local port=${1##*:}; ((10#$port >= 1 && 10#$port <= 65535)); }
}
check_hosts() {  # HOST[:PORT],HOST[:PORT],...
  [[ -n $1 && $1 != *, && $1 != ,* ]] || return 1
  local host
  IFS=, read -ra hosts <<<"$1"
  for host in "${hosts[@]}"; do check_host "$host" || return 1; done
}
check_url() {  # http:// or https://, a host, then an optional path and query ("??" would be a trigraph)
  local url='^https?://([^/?#]+)([/?#][A-Za-z0-9._~/?#@!&()*+,=%:-]*)?$'
  [[ $1 =~ $url && $1 != *'??'* ]] && check_host "${BASH_REMATCH[1]}"
}
check_site_url() {  # a URL without a query or fragment
  check_url "$1" && [[ $1 != *[?#]* ]]
}
check_player_url() {  # the page's folder (ending in /) or the page itself (.html), as the page's
  # own files are named relative to it; the program appends ?movie=...
  check_site_url "$1" && [[ $1 =~ ^https?://[^/]+$ || $1 == */ || $1 == *.html ]]
}
check_name() {  # printable text, spaces inside allowed, at most 100 characters
  local bad='[[:cntrl:]"$\`;@<>|]'
  [[ -n $1 && ${#1} -le 100 && $1 != " "* && $1 != *" " && ! $1 =~ $bad ]]
}
check_file() {  # a readable file
  [ -f "$1" ] && [ -r "$1" ]
}

# The options that take a value, one a line: option, the variable it sets, its check, and what it
# takes (for the message when the check fails).
declare -A opt_var opt_check opt_takes
opt_names=()
option() { opt_names+=("$1") opt_var[$1]=$2 opt_check[$1]=$3 opt_takes[$1]=$4; }
option --server server check_host "HOST or HOST:PORT (letters, digits, dots, hyphens; a port of 1 to 65535)"
option --site site check_site_url "an http:// or https:// URL without ? or #"
option --forum forum check_url "an http:// or https:// URL"
option --web-player web_player check_player_url "an http:// or https:// URL without ? or # that ends in / or .html"
option --movie-hosts movie_hosts check_hosts "HOST[:PORT],... (hosts as --server takes them, separated by commas)"
option --publisher publisher check_name "a name of 1 to 100 characters without quotes, \$, \\, \`, ;, @, <, >, | or control characters"
option --sign-cert sign_cert check_file "a readable certificate file (PEM, or PKCS#12 without --sign-key)"
option --sign-key sign_key check_file "a readable PEM key file"
option --sign-pass-file sign_pass_file check_file "a readable file holding the key's password"

usage() {
  echo "usage: $0 [OPTION VALUE]... [--allow-dirty] [--check]" >&2
  echo "  OPTION: ${opt_names[*]}" >&2
  exit 2
}
for var in "${opt_var[@]}"; do declare "$var="; done
allow_dirty= check_only=
given=()  # the options as given, for BUILDINFO
while [ $# -gt 0 ]; do
  case $1 in
    --allow-dirty) allow_dirty=1 given+=("$1"); shift; continue ;;
    --check) check_only=1; shift; continue ;;
  esac
  [ -n "${opt_var[$1]+set}" ] || usage
  [ $# -ge 2 ] || fail "$1 needs a value: ${opt_takes[$1]}"
  "${opt_check[$1]}" "$2" || fail "$1 takes ${opt_takes[$1]}, not '$2'"
  declare "${opt_var[$1]}=$2"
  case $1 in --sign-*) given+=("$1" "...") ;; *) given+=("$1" "$2") ;; esac
  shift 2
done

# What the build is given: CMake cache settings, each value one quoted word.
settings=()
[ -z "$server" ] || settings+=("-DJV_WEB_SERVER=$server")
if [ -n "$site" ]; then
  [[ $site =~ ^https?://[^/]+$ ]] && site=$site/  # the root page
  settings+=("-DJV_WEB_SITE=$site")
fi
if [ -n "$forum" ]; then
  while [ "${forum%/}" != "$forum" ]; do forum=${forum%/}; done  # the board paths bring their own
  settings+=("-DJV_FORUM_SITE=$forum")
fi
if [ -n "$web_player" ]; then
  [[ $web_player =~ ^https?://[^/]+$ ]] && web_player=$web_player/
  settings+=("-DJV_WEB_PLAYER=$web_player")
fi
[ -z "$movie_hosts" ] || settings+=("-DJV_MOVIE_HOSTS=$movie_hosts")
[ -z "$publisher" ] || settings+=("-DJV_PUBLISHER=$publisher")

# Signing: a PEM certificate with its key, or a PKCS#12 file holding both. Checked now, so a wrong
# password does not wait for the end of the build. The packages step signs through these variables.
if [ -n "$sign_key$sign_pass_file" ] && [ -z "$sign_cert" ]; then
  fail "--sign-key and --sign-pass-file need --sign-cert"
fi
signer=none
if [ -n "$sign_cert" ]; then
  passin=(-passin pass:)
  [ -z "$sign_pass_file" ] || passin=(-passin "file:$sign_pass_file")
  if [ -n "$sign_key" ]; then
    openssl x509 -noout -in "$sign_cert" 2>/dev/null || fail "--sign-cert: '$sign_cert' is not a PEM certificate"
    openssl pkey -noout -in "$sign_key" "${passin[@]}" 2>/dev/null ||
      fail "--sign-key: '$sign_key' is not a PEM key, or --sign-pass-file does not open it"
    [ "$(openssl x509 -noout -pubkey -in "$sign_cert")" = "$(openssl pkey -pubout -in "$sign_key" "${passin[@]}")" ] ||
      fail "--sign-key: '$sign_key' is not the key of '$sign_cert'"
    pem=$(cat "$sign_cert")
  else
    pem=$(openssl pkcs12 -nokeys -clcerts -in "$sign_cert" "${passin[@]}" 2>/dev/null) ||
      fail "--sign-cert: '$sign_cert' is not a PKCS#12 file (or --sign-pass-file does not open it); a PEM certificate needs --sign-key"
  fi
  signer=$(openssl x509 -noout -subject -fingerprint -sha256 -nameopt RFC2253 <<<"$pem" |
    sed 's/^subject=//; s/^sha256 Fingerprint=/SHA-256 /i' | paste -sd, | sed 's/,SHA-256/, SHA-256/')
  # The packages step signs through these.
  export JV_SIGN_CERT JV_SIGN_KEY= JV_SIGN_PASS_FILE=
  JV_SIGN_CERT=$(realpath "$sign_cert")
  [ -z "$sign_key" ] || JV_SIGN_KEY=$(realpath "$sign_key")
  [ -z "$sign_pass_file" ] || JV_SIGN_PASS_FILE=$(realpath "$sign_pass_file")
fi

# The sources: a git checkout is built only as its last commit, whose time stamps the packages.
# A checkout that git cannot read (another owner's folder: "dubious ownership") is refused, not
# taken for a plain folder.
version=$(sed -n 's/^project(Jorvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
package_version=$version
commit=none tree=clean
if [ -e .git ]; then
  command -v git >/dev/null || fail "this is a git checkout, and git is not installed (scripts/setup.sh installs it)"
  if ! top=$(git rev-parse --show-toplevel 2>&1) || [ "$(realpath "$top")" != "$root" ]; then
    echo "$top" | sed 's/^/  /' >&2
    fail "git cannot read this checkout (above): the packages would not carry its commit. Fix that first (for another owner's folder: git config --global --add safe.directory '$root')"
  fi
  commit=$(git rev-parse HEAD) || fail "git cannot read this checkout's last commit"
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  changes=$(git status --porcelain --untracked-files=all) || fail "git cannot read this checkout's state"
  if [ -n "$changes" ]; then
    if [ -z "$allow_dirty" ]; then
      echo "$changes" | head -20 | sed 's/^/  /' >&2
      fail "the checkout has uncommitted or untracked changes (above): commit or remove them, or give --allow-dirty to build them into packages named -dirty"
    fi
    tree=dirty package_version=$version-dirty
  fi
elif [[ ! ${SOURCE_DATE_EPOCH:-} =~ ^[0-9]+$ ]]; then
  fail "not a git checkout; set SOURCE_DATE_EPOCH to the sources' time (seconds since 1970)"
fi
settings+=("-DJV_PACKAGE_VERSION=$package_version")

if [ -n "$check_only" ]; then
  echo "release: would build $package_version of commit $commit ($tree), time stamp $SOURCE_DATE_EPOCH"
  printf '  %s\n' "${settings[@]}"
  echo "  signed by: $signer"
  exit 0
fi

scripts/setup.sh
export SOURCE_DATE_EPOCH TZ=UTC

start=$SECONDS
rm -rf build/release dist
cmake --preset release "${settings[@]}" >/dev/null
cmake --build --preset release -j "$(nproc)"
mkdir dist
cp build/release/packages/* dist/

# SHA256SUMS: every package in dist/, for sha256sum -c.
rm -f dist/SHA256SUMS dist/BUILDINFO
packages=$(cd dist && ls)
(cd dist && sha256sum -- $packages >SHA256SUMS)

# BUILDINFO: where the bytes came from. Packages are the same only with the same tools, so their
# exact versions are listed; nothing of this machine, folder or moment is.
cached() { sed -n "s/^$1:[A-Z]*=//p" build/release/CMakeCache.txt; }
python=$(cached _Python3_EXECUTABLE)
tools=(cmake ninja-build g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix gcc-mingw-w64-base
       mingw-w64-i686-dev mingw-w64-common binutils-mingw-w64-i686 nsis nsis-common python3
       $(dpkg -S "$(realpath "$python")" 2>/dev/null | cut -d: -f1 | head -1) zlib1g)
[ -z "$sign_cert" ] || tools+=(osslsigncode libssl3)
{
  echo "Source: Jorvane $version"
  echo "Commit: $commit"
  echo "Tree: $tree"
  echo "Source-Date-Epoch: $SOURCE_DATE_EPOCH"
  echo "Options: ${given[*]}"
  echo "Server: $(cached JV_WEB_SERVER)"
  echo "Site: $(cached JV_WEB_SITE)"
  echo "Forum: $(cached JV_FORUM_SITE)"
  echo "Web-Player: $(cached JV_WEB_PLAYER)"
  echo "Movie-Hosts: $(cached JV_MOVIE_HOSTS)"
  echo "Publisher: $(cached JV_PUBLISHER)"
  echo "Signed-By: $signer"
  echo "Python: $python, $("$python" --version 2>&1), zlib $("$python" -c 'import zlib; print(zlib.ZLIB_RUNTIME_VERSION)')"
  echo "Tools:"
  for t in $(printf '%s\n' "${tools[@]}" | sort -u); do
    dpkg-query -W -f='  ${Package} ${Version} ${Architecture}\n' "$t" 2>/dev/null || echo "  $t not installed"
  done
  echo "Packages:"
  (cd dist && for f in $packages; do
    echo "  $(sha256sum "$f" | cut -d' ' -f1) $(stat -c %s "$f") $f"
  done)
} >dist/BUILDINFO

echo "release: dist/ in $((SECONDS - start)) s"
stat -c '  %10s  %n' dist/*
