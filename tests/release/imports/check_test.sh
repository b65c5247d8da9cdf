#!/bin/bash
# The import check (cmake/pe_imports.py) refuses each import of the fixture that its DLL does not
# export, passes the shipped images, and refuses an image it cannot read.
#   check_test.sh PE_IMPORTS DLLS FIXTURE SHIPPED...
set -u
checker=$1 dlls=$2 fixture=$3; shift 3
failed=0
fail() { echo "FAIL: $*"; failed=1; }

out=$(python3 "$checker" check --dlls "$dlls" "$fixture" 2>&1); rc=$?
[ "$rc" = 1 ] || fail "fixture: exit $rc, expected 1"
for miss in 'import user32.dll!JvNoSuchFunction: not exported' 'import user32.dll!#60000: not exported' \
            'delay import comctl32.dll!TrackMouseEvent: not exported'; do
  grep -qiF "$miss" <<<"$out" || fail "fixture: no line with \"$miss\" in:"$'\n'"$out"
done

out=$(python3 "$checker" check --dlls "$dlls" "$@" 2>&1) || fail "shipped images refused:"$'\n'"$out"

broken=$(mktemp)
head -c 600 "$fixture" > "$broken"
out=$(python3 "$checker" check --dlls "$dlls" "$broken" 2>&1); rc=$?
rm -f "$broken"
[ "$rc" = 2 ] || fail "truncated image: exit $rc, expected 2: $out"

[ "$failed" = 0 ] && echo "import check: ok"
exit $failed
