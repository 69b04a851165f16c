#!/usr/bin/env bash
# Listens to what a player hears: the boss level 1-4 played from its committed replay in real
# time (a window on the offscreen driver, SDL's disk audio driver catching the mixed output), with
# the boss theme, the hammer throws, the flames and the hits on top of each other. No sample of the
# mix may pass −1 dBFS: the headroom and the master limiter keep it clean.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
replay="$repo/tests/data/levels/1-4.txt"
frames=$(replay_frames "$replay")
frames=${frames:-3300}
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/mix.raw" \
  "$game" --level "$repo/assets/levels/1-4.tmj" --input "$replay" --frames "$frames" \
  --data-dir "$work/d" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
python3 - "$work/mix.raw" <<'PY'
import array, math, sys
samples = array.array("h")
samples.frombytes(open(sys.argv[1], "rb").read())
if sys.byteorder == "big":
    samples.byteswap()
seconds = len(samples) / 44100  # the mixer's output is mono
if seconds < 10:
    sys.exit(f"mix_headroom: only {seconds:.1f} s of sound were mixed; no sound device?")
ceiling = 10 ** (-1 / 20) * 32768
peak = max(abs(s) for s in samples)
over = sum(1 for s in samples if abs(s) > ceiling + 1)
db = 20 * math.log10(peak / 32768) if peak else float("-inf")
print(f"mix_headroom: {seconds:.1f} s mixed, peak {db:.2f} dBFS, {over} samples past -1 dBFS")
sys.exit(1 if over else 0)
PY
