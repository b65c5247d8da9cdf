#!/bin/bash
# Builds everything and runs every test: native (unit tests, benchmarks' smoke runs, tools),
# sanitize (ASan/UBSan unit tests and bounded fuzz runs), win64 and win32 (under Wine and Xvfb).
# Installs what it needs first. Nothing waits that need not: the native build compiles while the
# rest of the packages install; the release check (two clean release builds, needing only the
# sources) starts as soon as they are in; the builds follow one another and each build's tests start
# once it is built, beside the next builds. Each Windows build's tests have an X display and a Wine
# prefix of their own. Ends with where the time went and one summary line over all builds.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
begin=$SECONDS
timing=$root/build/timing
rm -rf "$timing"
mkdir -p "$timing"

# cpu_now: sets cpu to the processor seconds (user and system) of this shell's children that have
# ended, and the children they waited for. A subshell starts from nothing.
cpu_now() {
  local user system t
  times >"$timing/times.$BASHPID"
  { read -r _ _; read -r user system; } <"$timing/times.$BASHPID"
  cpu=0
  for t in "$user" "$system"; do
    [[ $t =~ ^([0-9]+)m([0-9]+) ]] && cpu=$((cpu + 10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}))
  done
}

# phase LABEL START: notes under the label the seconds since START and the processor seconds so far.
phase() {
  cpu_now
  echo "$1 $((SECONDS - $2)) $cpu" >>"$timing/phases"
}

# timed LABEL COMMAND...: runs the command and notes its seconds and processor seconds under the
# label.
timed() {
  (label=$1 start=$SECONDS
   shift
   rc=0
   "$@" || rc=$?
   phase "$label" "$start"
   exit $rc)
}

# busy: the machine's processor seconds so far, every core (/proc/stat, in clock ticks).
busy() {
  awk -v hz="$(getconf CLK_TCK)" '$1 == "cpu" { printf "%d\n", ($2 + $3 + $4 + $7 + $8 + $9) / hz }' /proc/stat
}
busy_begin=$(busy)

streams=()
own_handler=0
finish() {
  local pid
  for pid in "${streams[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ "$own_handler" = 0 ] || wow64_unregister
}
trap finish EXIT

# What the native build compiles with first; everything else installs while it builds. The release
# check (two clean release builds of the last commit, the longest of all) needs only the sources
# and the packages: it starts as soon as they are in. The win32 tests take its packages later
# (release.install).
timed setup-native scripts/setup.sh --native
(start=$SECONDS
 scripts/setup.sh >"$timing/setup.log" 2>&1 || { touch "$timing/setup-failed"; exit 1; }
 phase setup-rest "$start"
 timed win32-configure cmake --preset win32 >"$timing/win32-configure.log" 2>&1 ||
   { touch "$timing/setup-failed"; exit 1; }
 touch "$timing/setup-ok"
 start=$SECONDS
 cpu_now
 cpu_before=$cpu
 ctest --preset win32 -R '^release\.reproducible$' >build/win32/ctest-release.log 2>&1 || true
 cpu_now
 echo "release-check $((SECONDS - start)) $((cpu - cpu_before))" >>"$timing/phases"
 touch "$timing/release-check-done") &
streams+=("$!")

# One format for every C and C++ source (.clang-format), and one brace rule.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then git ls-files -z '*.c' '*.cpp' '*.h'
  else find . -path ./build -prune -o \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0; fi
}
if ! sources | xargs -0 clang-format --dry-run --Werror; then
  echo "format: run clang-format -i on the files above" >&2
  exit 1
fi
# The brace rule, which clang-format leaves alone (also the native build's style.braces test).
if ! python3 dev/check_braces.py; then
  echo "braces: run dev/check_braces.py --fix, then clang-format -i, on the files above" >&2
  exit 1
fi

# test_stream BUILD [CTEST ARGS...]: the build's tests, with a display and prefix of their own for
# a Windows build; the output goes to build/BUILD/ctest.log.
test_stream() {
  local b=$1 start=$SECONDS rc
  shift
  if [ "$b" = win64 ] || [ "$b" = win32 ]; then
    export DISPLAY=:$display
    wine_session_start "$root" "$b"
  fi
  set +e
  ctest --preset "$b" -j "$(nproc)" "$@" >"build/$b/ctest.log" 2>&1
  rc=$?
  set -e
  phase "$b-tests" "$start"
  return $rc
}

# build BUILD [configured]: configures it (unless that is done) and builds it.
build() {
  echo "== build $1"
  [ "${2:-}" = configured ] || timed "$1-configure" cmake --preset "$1" >/dev/null
  timed "$1-build" cmake --build --preset "$1" -j "$(nproc)"
}

build native

while [ ! -e "$timing/setup-ok" ] && [ ! -e "$timing/setup-failed" ]; do sleep 1; done
if [ -e "$timing/setup-failed" ]; then
  cat "$timing/setup.log" "$timing/win32-configure.log" 2>/dev/null
  echo "setup failed (above)" >&2
  exit 1
fi
. dev/wine_session.sh
unset DISPLAY JV_DISPLAY  # private displays: tests read pixels back and move the mouse
# The i686 handler is the machine's, one for every stream; it goes again when this script ends.
wow64_prepare "$root/build/wow64"
if ! wow64_registered; then
  wow64_register "$root/build/wow64"
  own_handler=1
fi

echo "== test native (in the background: build/native/ctest.log)"
(test_stream native) &
streams+=("$!")

# The product first: its tests take longest.
display=89
for b in win32 win64 sanitize; do
  if [ "$b" = win32 ]; then build "$b" configured; else build "$b"; fi
  echo "== test $b (in the background: build/$b/ctest.log)"
  [ "$b" = sanitize ] || display=$(wine_free_display $((display + 1)))
  if [ "$b" = win32 ]; then
    # release.install takes the release check's packages: it waits for the check, which does not
    # run a second time.
    (status=0
     test_stream win32 -E '^release\.(reproducible|install)$' || status=1
     while [ ! -e "$timing/release-check-done" ]; do sleep 2; done
     ctest --preset win32 -R '^release\.install$' --fixture-exclude-setup release_packages \
       >build/win32/ctest-install.log 2>&1 || status=1
     exit $status) &
  else
    (test_stream "$b") &
  fi
  streams+=("$!")
done

status=0
for pid in "${streams[@]}"; do wait "$pid" || status=1; done
streams=()

# The tests' results, build by build; the release check's and the installer's beside win32's.
builds=(native win32 win64 sanitize)
passed=0 failed=0
for b in "${builds[@]}"; do
  logs=("build/$b/ctest.log")
  [ "$b" != win32 ] || logs+=(build/win32/ctest-release.log build/win32/ctest-install.log)
  for log in "${logs[@]}"; do
    echo "== test $b: $log"
    cat "$log"
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
    if [ -z "$line" ]; then
      status=1
      continue
    fi
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad)); failed=$((failed + bad))
    [ "$bad" = 0 ] || status=1
  done
done

# Where the time went: each phase (the streams overlap), then the ten slowest tests.
echo "== time"
echo "  phase                   wall    processor"
awk '{ printf "  %-22s %5d s  %5d s\n", $1, $2, $3 }' "$timing/phases"
echo "  slowest tests:"
for b in "${builds[@]}"; do
  for log in "build/$b"/ctest*.log; do
    sed -n "s/^.*Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec\$/\2 $b \1/p" "$log" 2>/dev/null || true
  done
done | sort -rn | head -10 | awk '{ printf "  %7.1f s  %-8s %s\n", $1, $2, $3 }'
echo "  whole run: $((SECONDS - begin)) s; processors busy $(($(busy) - busy_begin)) s of $((SECONDS - begin)) s x $(nproc)"
echo "total: $passed passed, $failed failed"
exit $status
