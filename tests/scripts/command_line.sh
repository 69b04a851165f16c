#!/usr/bin/env bash
# The command line: help, bad options, a broken level, and a headless replay that is the same
# frame for frame when run twice.
set -euo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

"$game" --help | grep -q -- "--level FILE"
if "$game" --frames many 2>"$work/err"; then echo "bad --frames accepted"; exit 1; fi
grep -q 'whole number' "$work/err"
if "$game" --bogus 2>"$work/err"; then echo "unknown option accepted"; exit 1; fi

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
