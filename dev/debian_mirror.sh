# Sourced. The Debian mirror this machine's apt uses (its deb822 sources, else sources.list, else
# Debian's own), for the scripts that fetch from Debian with private source lists.
debian_mirror() {
  local mirror
  mirror=$(sed -n 's/^URIs: *\(http[^ ]*debian\)\/* *$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1)
  [ -n "$mirror" ] || mirror=$(sed -n 's/^deb \+\(http[^ ]*debian\)\/* \+bookworm .*/\1/p' /etc/apt/sources.list 2>/dev/null | head -1)
  echo "${mirror:-http://deb.debian.org/debian}"
}
