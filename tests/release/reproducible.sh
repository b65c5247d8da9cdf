#!/bin/bash
# Runs the release command in two clean copies of the sources, as two machines would, and requires
# byte-identical packages. The first copy builds as a publisher would, unsigned. The second builds
# in a deeper folder with a space in its name, under another umask, time zone and locale, with the
# clock three years ahead (faketime), and signs with a test certificate made here. The first copy's
# build then signs its packages with the same key, and those must equal the second copy's. Prints
# how long each run took.
#   usage: reproducible.sh SOURCE WORK
# SOURCE is the repository: its last commit is cloned (outside git, the folder is copied without
# its build trees, with a fixed SOURCE_DATE_EPOCH). WORK is emptied first; the second copy's dist/
# and the test certificate stay there for the installer test.
set -eu
src=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
rm -rf "${work:?}"/*
one=$work/one/jorvane two="$work/second/copy/Jorvane sources"
status=0
fail() {
  echo "FAILED: $*"
  status=1
}

if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  copy() {
    mkdir -p "$(dirname "$1")"
    git clone --quiet "$src" "$1"
    git -C "$1" checkout --quiet --detach "$(git -C "$src" rev-parse HEAD)"
  }
else
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1700000000}
  copy() {
    mkdir -p "$1"
    tar -C "$src" --exclude=./build --exclude=./dist -cf - . | tar -C "$1" -xf -
  }
fi

# release DIR [COMMAND-PREFIX...] -- [ARGS...]: the release command in DIR, its log beside it.
release() {
  local dir=$1 start=$SECONDS prefix=()
  shift
  while [ "$1" != -- ]; do prefix+=("$1"); shift; done
  shift
  if ! (cd "$dir" && "${prefix[@]}" scripts/release.sh "$@" >"$dir.log" 2>&1); then
    tail -30 "$dir.log"
    echo "FAILED: scripts/release.sh in $dir (log: $dir.log)"
    exit 1
  fi
  echo "release command in $dir: $((SECONDS - start)) s"
  stat -c '  %10s  %n' "$dir"/dist/*
}

# The test certificate: self-signed, made afresh.
keys=$work/keys
mkdir -p "$keys"
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj '/CN=Jorvane Test Publisher' \
  -keyout "$keys/key.pem" -out "$keys/cert.pem" 2>/dev/null
sign=(--sign-cert "$keys/cert.pem" --sign-key "$keys/key.pem")

copy "$one"
release "$one" env --

# The second machine: what the build could pick up from its surroundings, changed.
locales=$work/locales
mkdir -p "$locales"
localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8" 2>/dev/null || echo "note: no zh_CN locale; the locale stays C"
(
  umask 077
  export LOCPATH=$locales
  export TZ=America/St_Johns LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  copy "$two"
  echo "second copy: umask $(umask), TZ $TZ, $LANG, clock $(faketime -f '+3y' date -u +%F)"
  # The clock alone: libfaketime would otherwise also shift the file times that tools read back
  # (stat), which no machine's clock does; the installer stores them.
  release "$two" env NO_FAKE_STAT=1 faketime -f '+3y' -- "${sign[@]}"
)

# The first copy's build, signed with the same key: the packages step alone, as release.sh runs it.
(
  cd "$one"
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)} TZ=UTC LC_ALL=C.UTF-8
  export JV_SIGN_CERT=$keys/cert.pem JV_SIGN_KEY=$keys/key.pem JV_SIGN_PASS_FILE=
  cmake --build --preset release >/dev/null
)
signed=$one/build/release/packages

# Nothing unsigned carries a signature; everything signed verifies, signed at the sources' time.
epoch=$(sed -n 's/^Source-Date-Epoch: //p' "$one/dist/BUILDINFO")
unpack() {  # unpack ZIP DIR
  mkdir -p "$2"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$1" "$2"
}
for zip in win32 publisher-tools; do
  unpack "$one"/dist/*-$zip.zip "$work/unpacked-one"
  unpack "$two"/dist/*-$zip.zip "$work/unpacked-two"
done
for f in "$one"/dist/*-setup.exe "$work"/unpacked-one/*/*.exe; do
  if osslsigncode verify -in "$f" >/dev/null 2>&1 || osslsigncode extract-signature -in "$f" -out "$work/sig" >/dev/null 2>&1; then
    fail "$f is signed, but no certificate was given"
  fi
  rm -f "$work/sig"
done
want=$(TZ=UTC date -d "@$epoch" '+%b %e %H:%M:%S %Y GMT')
for f in "$two"/dist/*-setup.exe "$work"/unpacked-two/*/*.exe; do
  out=$(osslsigncode verify -CAfile "$keys/cert.pem" -in "$f" 2>&1) || { echo "$out"; fail "$f does not verify"; continue; }
  [[ $out == *"Signing time: $want"* ]] || { echo "$out" | grep -i 'signing time'; fail "$f: signing time is not $want"; }
done
echo "signatures: the second copy's installer, program and publisher tools verify, signed at $want"

# The packages: the unsigned ones carry every file time as the sources' time in China Standard Time.
python3 - "$epoch" "$one"/dist/*.zip <<'EOF' || fail "zip entry times"
import sys, time, zipfile
want = time.gmtime(int(sys.argv[1]) + 8 * 3600)[:6]
want = want[:5] + (want[5] - want[5] % 2,)  # a zip entry's time counts seconds in twos
for archive in sys.argv[2:]:
    for info in zipfile.ZipFile(archive).infolist():
        if info.date_time != want:
            sys.exit(f"{archive}: {info.filename} has {info.date_time}, not {want}")
EOF

# Byte for byte: the signed packages of both copies, and what each copy wrote into dist/ that does
# not depend on the signing.
for f in "$two"/dist/*; do
  name=$(basename "$f")
  case $name in
    SHA256SUMS) (cd "$signed" && sha256sum --check --quiet "$f") || fail "the first copy's signed packages differ from the second's" ;;
    BUILDINFO)
      unsigned() { grep -v -e '^Options:' -e '^Signed-By:' -e '^  [0-9a-f]\{64\} ' -e '^  osslsigncode ' -e '^  libssl3 ' "$1"; }
      diff <(unsigned "$one/dist/$name") <(unsigned "$f") || fail "BUILDINFO differs beyond signing"
      ! grep -F -e "$one" -e "$two" -e "$work" "$f" "$one/dist/$name" || fail "BUILDINFO names a folder"
      ;;
    *) cmp -s "$f" "$signed/$name" || fail "$name differs between the two copies" ;;
  esac
done
[ "$status" = 0 ] && echo "identical: $(ls "$two/dist" | tr '\n' ' ')"
cat "$two/dist/BUILDINFO"
# Only the second copy's dist/ is needed any more (everything stays to look into a failure).
[ "$status" != 0 ] || rm -rf "$one/build" "$two/build" "$work/unpacked-one" "$work/unpacked-two" "$locales"
exit $status
