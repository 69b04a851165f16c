#!/usr/bin/env bash
# Each stage's maps play that stage's music: a map of stage N (the levels "N-K" and the sample
# map ThemeTestN) starts stageN_intro as it loads and stageN_theme, looping, once the intro ends.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

status=0
shopt -s nullglob
for map in "$repo"/assets/levels/*.tmj; do
  name=$(basename "$map" .tmj)
  if [[ "$name" =~ ^([1-9])-[1-9]$ ]] || [[ "$name" =~ ^ThemeTest([1-9])$ ]]; then
    stage=${BASH_REMATCH[1]}
  else
    continue
  fi
  rm -rf "$work/d"
  # 12 s: every intro is shorter than 8 s.
  if ! "$game" --headless --frames 720 --level "$map" --data-dir "$work/d" \
    --trace "$work/$name.jsonl" --trace-fields audio 2>"$work/err"; then
    echo "$name: the game failed:"; cat "$work/err"; status=1; continue
  fi
  python3 - "$name" "$stage" "$work/$name.jsonl" <<'PY' || status=1
import sys

import trace

name, stage, path = sys.argv[1], sys.argv[2], sys.argv[3]
started = []
for row in trace.frames(path):
    started += [(row["frame"], s) for s in row["audio"]["started"] if s["source"] in ("Intro", "Theme")]
clips = [(f, s["clip"], s["loop"]) for f, s in started]
intro, theme = f"stage{stage}_intro", f"stage{stage}_theme"
ok = (len(clips) >= 2 and clips[0][:2] == (0, intro) and not clips[0][2]
      and clips[1][1] == theme and clips[1][2] and clips[1][0] > 60)
if not ok:
    sys.exit(f"{name}: expected {intro} at frame 0, then {theme} looping after it; heard {clips}")
print(f"{name}: {intro}, then {theme} from frame {clips[1][0]}")
PY
done
exit $status
