#!/usr/bin/env bash
# Plays the player's test level headless from a committed input file (keyboard, then the touch
# buttons) and reads the trace: the player runs right, jumps clear of the ground, lands, and the
# touch buttons run and jump too.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

run_game_quietly --headless --frames 300 --level "$repo/assets/levels/PlayerTest.tmj" --data-dir "$work/d" \
  --input "$tests/data/player/run_jump.txt" --trace "$work/trace.jsonl"

python3 - "$work/trace.jsonl" <<'PY'
import sys

import trace

frames = trace.read(sys.argv[1])
assert len(frames) == 300, f"expected 300 trace lines, got {len(frames)}"
assert all("player" in f for f in frames), "a frame without the player"
x = [f["player"]["position"][0] for f in frames]
y = [f["player"]["position"][1] for f in frames]
below = [f["player"]["collisions"]["below"] for f in frames]
ground = y[20]

def check(ok, what):
    if not ok:
        print("player_level:", what)
        sys.exit(1)

check(below[20] and abs(ground - 0.6) < 0.02, f"the player should stand on the ground at 0.6, is at {ground:.3f}")
# Keyboard: Right held from frame 0, Space tapped at frame 50, Right let go at 120.
check(x[49] - x[0] > 0.5, f"running right for 49 frames moved only {x[49] - x[0]:.3f}")
apex = max(y[50:100])
check(0.6 < apex - ground < 0.8, f"the moving jump rose {apex - ground:.3f}, not about 0.7")
check(not any(below[52:80]), "the player should be airborne after the jump")
landed = next((i for i in range(52, 130) if below[i]), None)
check(landed is not None and abs(y[landed] - ground) < 0.01, "the player never landed back on the ground")
check(x[landed] > x[50], "the jump should carry the player forward")
check(abs(x[139] - x[130]) < 0.01, "with nothing held the player should stand still")
# Touch: the right button held from 140 to 230, the jump button tapped at 180.
check(frames[150]["run"]["controls"]["dirRight"], "the right touch button did not set dirRight")
check(x[229] - x[140] > 0.5, f"the right touch button moved the player only {x[229] - x[140]:.3f}")
check(max(y[180:220]) - ground > 0.6, "the jump touch button did not jump")
check(below[240] and abs(y[240] - ground) < 0.01, "the player should land after the touch jump")
check(not frames[240]["run"]["controls"]["dirRight"], "releasing the right button should stop the run")
print("player level replay passed")
PY
