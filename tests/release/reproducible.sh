#!/bin/bash
# Runs the release command in two clean copies of the sources, in folders of different names and
# depths, and requires byte-identical packages. Prints how long each run took.
#   usage: reproducible.sh SOURCE WORK
# SOURCE is the repository: its last commit is cloned (outside git, the folder is copied without
# its build trees, with a fixed SOURCE_DATE_EPOCH). WORK is emptied first; the first copy's dist/
# stays there for the installer test (WORK/one/jorvane/dist).
set -eu
src=$(cd "$1" && pwd)
work=$2
rm -rf "$work"
copies=("$work/one/jorvane" "$work/second/copy/Jorvane sources")
for copy in "${copies[@]}"; do
  mkdir -p "$(dirname "$copy")"
  if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git clone --quiet "$src" "$copy"
    git -C "$copy" checkout --quiet --detach "$(git -C "$src" rev-parse HEAD)"
  else
    export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1700000000}
    mkdir -p "$copy"
    tar -C "$src" --exclude=./build --exclude=./dist -cf - . | tar -C "$copy" -xf -
  fi
done

for copy in "${copies[@]}"; do
  start=$SECONDS
  if ! (cd "$copy" && scripts/release.sh >"$copy.log" 2>&1); then
    tail -30 "$copy.log"
    echo "FAILED: scripts/release.sh in $copy (log: $copy.log)"
    exit 1
  fi
  echo "release command in $copy: $((SECONDS - start)) s"
  stat -c '  %10s  %n' "$copy"/dist/*
done

one=${copies[0]}/dist two=${copies[1]}/dist
status=0
if ! cmp -s "$one/SHA256SUMS" "$two/SHA256SUMS"; then
  echo "FAILED: the two SHA256SUMS differ"
  diff "$one/SHA256SUMS" "$two/SHA256SUMS" || true
  status=1
fi
for f in "$one"/* "$two"/*; do
  name=$(basename "$f")
  if ! cmp -s "$one/$name" "$two/$name"; then
    echo "FAILED: $name differs between the two copies"
    status=1
  fi
done
[ "$status" = 0 ] && echo "identical: $(ls "$one" | tr '\n' ' ')"
# The second copy's build tree is not needed any more.
rm -rf "${copies[1]}/build"
exit $status
