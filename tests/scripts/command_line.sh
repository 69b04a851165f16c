#!/usr/bin/env bash
# The command line: help, bad options, a broken level, and a headless replay that is the same
# frame for frame when run twice.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

"$game" --help | grep -q -- "--level FILE"
"$game" --help | grep -q -- "600 frames unless --frames"

# Each bad command line ends with its exit code (2: usage, 1: input) and a message saying why.
expect() {
  local code=$1 text=$2
  shift 2
  local rc=0
  "$game" "$@" >/dev/null 2>"$work/err" || rc=$?
  if [ "$rc" -ne "$code" ] || ! grep -q -- "$text" "$work/err"; then
    echo "tidelark $*: exit $rc (want $code), message:"; cat "$work/err"; exit 1
  fi
}
mkdir -p "$work/folder"
expect 2 'whole number' --frames many
expect 2 'needs a number' --frames
expect 2 'unknown option' --bogus
expect 2 'needs a scene name' --scene
expect 2 'needs a scene name' --scene --headless
expect 2 'needs a .tmj file' --level ''
expect 2 '--watch needs --level FILE' --watch --headless
expect 1 'is a folder' --headless --frames 1 --data-dir "$work/d" --level "$work/folder"
expect 1 'no such file' --headless --frames 1 --data-dir "$work/d" --level "$work/none.tmj"
expect 1 'no such folder' --headless --frames 1 --data-dir "$work/d" --assets "$work/none"
expect 1 'holds no game' --headless --frames 1 --data-dir "$work/d" --assets "$work/folder"
expect 1 'cannot read the input file' --headless --frames 1 --data-dir "$work/d" --input "$work/folder"
expect 1 'no scene named "Nowhere"' --headless --frames 1 --data-dir "$work/d" --scene Nowhere

printf '{"type":"map","version":"1.10","orientation":"orthogonal","width":2,"height":2,"tilewidth":16,"tileheight":16,"infinite":false,"layers":[{"type":"objectgroup","name":"Objects","id":1,"visible":true,"opacity":1,"x":0,"y":0,"objects":[{"id":1,"name":"Thing","type":"NoSuchTemplate","x":0,"y":0,"width":16,"height":16,"rotation":0,"visible":true}]}]}' >"$work/broken.tmj"
if "$game" --headless --frames 2 --data-dir "$work/d" --level "$work/broken.tmj" 2>"$work/err"; then
  echo "a broken level did not fail"; exit 1
fi
grep -q 'broken.tmj' "$work/err" && grep -q 'NoSuchTemplate' "$work/err" || { cat "$work/err"; exit 1; }

printf '# walk right, drop two crates\n10 down Right\n40 down Space\n41 up Space\n70 up Right\n80 down Space\n81 up Space\n' >"$work/input.txt"
for run in 1 2; do
  "$game" --headless --frames 200 --scene Sandbox --data-dir "$work/d$run" --input "$work/input.txt" \
    --trace "$work/trace$run.jsonl"
done
[ "$(wc -l <"$work/trace1.jsonl")" -eq 200 ] || { echo "trace should have 200 lines"; exit 1; }
cmp -s "$work/trace1.jsonl" "$work/trace2.jsonl" || { echo "two headless runs differ"; exit 1; }
echo "command line tests passed"
