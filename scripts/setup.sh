#!/bin/bash
# Installs every Debian package the project needs (as root, on Debian 12). Quick when all are there.
#   setup.sh [--native]   --native: only what the Linux builds compile with, and the PCRE2 sources,
#                         so that scripts/test.sh can build them while the rest installs
set -eu
native=(
  cmake ninja-build g++ gcc clang clang-format libclang-rt-14-dev python3 git ca-certificates
  libgtest-dev googletest libbenchmark-dev
)
packages=(
  "${native[@]}"
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 wine32:i386 xvfb xauth fonts-wqy-microhei x11-utils xdotool
  nsis osslsigncode openssl faketime locales
  chromium nginx-light apache2 ffmpeg brotli
)
# The web player's packages come through npm: Debian's, unless the machine has one already.
command -v npm >/dev/null || packages+=(npm)
only_native=0
if [ "${1:-}" = --native ]; then
  only_native=1
  packages=("${native[@]}")
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  # nginx and Apache are only started by the tests, on ports of their own: their system services
  # must not start on install and take port 80, where the program and its tests look for the demo
  # server. A machine with its own service policy keeps it.
  policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh
exit 101
' >"$policy"
    chmod +x "$policy"
    trap 'rm -f "$policy"' EXIT
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# PCRE2 from Debian's own source package: the regular-expression engine the program carries for
# systems without the scripting component. Fetched once into the build tree through apt with a
# private source list and state folder (nothing on the machine changes) and unpacked there; CMake
# builds it for each build. Nothing of it is kept in the repository.
root=$(cd "$(dirname "$0")/.." && pwd)
pcre2=pcre2-10.42
third_party=$root/build/third_party
if [ ! -f "$third_party/$pcre2/CMakeLists.txt" ]; then
  echo "setup: fetching the $pcre2 source package"
  apt_dir=$third_party/apt
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/lists/partial"
  . "$root/dev/debian_mirror.sh"
  mirror=$(debian_mirror)
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$mirror" > "$apt_dir/deb-src.sources"
  apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir"
            -o "Dir::State::Lists=$apt_dir/lists" -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update -qq
  # apt checks the files against the signed index before it keeps them.
  (cd "$third_party" && apt-get "${apt_opts[@]}" source --download-only -qq pcre2 >/dev/null)
  tar -xzf "$third_party/${pcre2/-/_}.orig.tar.gz" -C "$third_party"
  rm -rf "$apt_dir"
fi

[ "$only_native" = 0 ] || exit 0

# The web player's Flash emulator from the npm registry, exactly as web/player/package-lock.json
# pins it (version and integrity), installed into the build tree; again only when the lock changes.
web_player=$third_party/web-player
if ! cmp -s "$root/web/player/package-lock.json" "$web_player/package-lock.json" ||
   [ ! -f "$web_player/node_modules/@ruffle-rs/ruffle/ruffle.js" ]; then
  echo "setup: installing the web player's packages (npm ci)"
  rm -rf "$web_player"
  mkdir -p "$web_player"
  cp "$root/web/player/package.json" "$root/web/player/package-lock.json" "$web_player/"
  (cd "$web_player" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
fi
