#!/usr/bin/env bash
# Replays a walk to the right through the items test level headless and reads the trace: a fruit
# eaten raises the score, a hammer is thrown, and the walk ends in the pit, which kills the player
# and costs exactly one life.
set -euo pipefail
game=$1
here=$(cd "$(dirname "$0")/.." && pwd)
repo=$(cd "$here/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

"$game" --headless --frames 800 --level "$repo/assets/levels/ItemsTest.tmj" --data-dir "$work/d" \
  --input "$here/data/items/walk_right.txt" --trace "$work/trace.jsonl" 2>"$work/err" ||
  { cat "$work/err"; exit 1; }
if [ -s "$work/err" ]; then echo "the level logged errors:"; cat "$work/err"; exit 1; fi

# One line per frame: frame, score, lives, dead, shooting, projectiles alive, x, y.
awk '
  function num(key,   m) { if (match($0, "\"" key "\":-?[0-9.e+-]+")) { m = substr($0, RSTART, RLENGTH); sub(/^[^:]*:/, "", m); return m } return "?" }
  function flag(key) { return index($0, "\"" key "\":true") ? 1 : 0 }
  { pl = substr($0, index($0, "\"player\":"))  # the player position, not that of an enemy
    match(pl, /"position":\[[^]]*\]/); pos = substr(pl, RSTART + 12, RLENGTH - 13); split(pos, xy, ",")
    print num("frame"), num("score"), num("lifeCount"), flag("isDead"), flag("shooting"), num("projectiles"), xy[1], xy[2] }
' "$work/trace.jsonl" >"$work/frames.txt"

fail() { echo "items_level: $*"; exit 1; }
lines=$(wc -l <"$work/frames.txt")
[ "$lines" -eq 800 ] || fail "expected 800 trace lines, got $lines"
read -r _ score0 lives0 dead0 _ <"$work/frames.txt"
[ "$score0" -eq 0 ] || fail "the score should start at 0, is $score0"
[ "$dead0" -eq 0 ] || fail "the player is dead at the start"

# The apple (50) is the first thing that scores; the hammer has been picked up before it.
first_score=$(awk '$2 > 0 { print $1, $2, $6; exit }' "$work/frames.txt")
[ -n "$first_score" ] || fail "no fruit raised the score"
read -r f s _ <<<"$first_score"
[ "$s" -eq 50 ] || fail "the first fruit (an apple) should score 50, scored $s at frame $f"
final_score=$(tail -n1 "$work/frames.txt" | awk '{ print $2 }')
[ "$final_score" -eq 350 ] || fail "apple, orange and grapes should make 350, the score is $final_score"

# F pressed at frames 70 and 90: two throws, each seen as the throw animation and a projectile.
throws=$(awk '$5 == 1 && prev == 0 { n++ } { prev = $5 } END { print n + 0 }' "$work/frames.txt")
[ "$throws" -eq 2 ] || fail "expected 2 throws, saw $throws"
most=$(awk '$6 > m { m = $6 } END { print m + 0 }' "$work/frames.txt")
[ "$most" -ge 1 ] && [ "$most" -le 2 ] || fail "projectiles alive peaked at $most, not 1 or 2"
gone=$(tail -n1 "$work/frames.txt" | awk '{ print $6 }')
[ "$gone" -eq 0 ] || fail "$gone projectiles are still alive at the end"

# The pit at x 12.0 to 12.8: the player falls in, dies once, and falls on out of the level.
death=$(awk '$4 == 1 { print $1, $3, $7, $8; exit }' "$work/frames.txt")
[ -n "$death" ] || fail "the player never died"
read -r df dl dx dy <<<"$death"
awk -v x="$dx" -v y="$dy" 'BEGIN { exit !(x > 11.9 && x < 12.9 && y < 0.6) }' ||
  fail "the death at frame $df was at ($dx, $dy), not in the pit"
[ "$dl" -eq $((lives0 - 1)) ] || fail "the pit should cost one life: $lives0 -> $dl"
last=$(tail -n1 "$work/frames.txt")
read -r _ _ lives_end dead_end _ _ _ y_end <<<"$last"
[ "$lives_end" -eq $((lives0 - 1)) ] || fail "lives went from $lives0 to $lives_end, not down by one"
[ "$dead_end" -eq 1 ] || fail "the player came back to life"
awk -v y="$y_end" 'BEGIN { exit !(y < -1) }' || fail "the dead player should fall on (y $y_end)"
echo "items level replay passed (death at frame $df, score $final_score, $throws throws)"
