#!/usr/bin/env bash
# --trace-fields from the outside: --help names it, a bad list is a usage error (exit 2) naming the
# group, plain --trace keeps its groups, and a chosen list writes those groups only.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

"$game" --help | grep -q -- "--trace-fields LIST"
status=0
"$game" --headless --frames 1 --trace-fields run,enemys 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || { echo "a bad group list should exit 2, not $status"; exit 1; }
grep -q '"enemys"' "$work/err" || { cat "$work/err"; exit 1; }

"$game" --headless --frames 3 --scene 1-1 --data-dir "$work/d1" --trace "$work/plain.jsonl"
"$game" --headless --frames 3 --scene 1-1 --data-dir "$work/d2" --trace "$work/chosen.jsonl" \
  --trace-fields "camera, audio"
python3 - "$work/plain.jsonl" "$work/chosen.jsonl" <<'PY'
import sys

import trace
header = {"frame", "time", "scene", "timeScale", "presents"}
plain = trace.read(sys.argv[1])
chosen = trace.read(sys.argv[2])
assert len(plain) == len(chosen) == 3, "three frames, three lines"
keys = set(plain[-1])
assert keys == header | {"run", "save", "player"}, f"plain --trace wrote {sorted(keys)}"
keys = set(chosen[-1])
assert keys == header | {"camera", "audio"}, f"--trace-fields camera,audio wrote {sorted(keys)}"
clips = [s["clip"] for s in chosen[0]["audio"]["started"]]
assert "stage1_intro" in clips, f"the level's music should start in frame 0, got {clips}"
PY
echo "trace field tests passed"
