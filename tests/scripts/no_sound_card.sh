#!/usr/bin/env bash
# The game in a window on a machine whose sound card is missing: one line says it runs silent,
# and nothing of the sound library's own probing reaches the terminal.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
# ALSA, asked for a card that no machine has.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa ALSA_CARD=tidelark_no_such_card
"$game" --frames 3 --scene Sandbox --data-dir "$work/d" 2>"$work/err" >/dev/null
if grep -q 'ALSA lib' "$work/err"; then
  echo "the sound library's own lines reached the terminal:"; cat "$work/err"; exit 1
fi
silent=$(grep -c 'runs silent' "$work/err" || true)
if [ "$silent" -eq 0 ]; then
  echo "this machine opened a sound device anyway; nothing to check"; exit 0
fi
[ "$silent" -eq 1 ] || { echo "want one line about the silence:"; cat "$work/err"; exit 1; }
[ "$(wc -l <"$work/err")" -eq 1 ] || { echo "want only that line:"; cat "$work/err"; exit 1; }
echo "no sound card: one line, then silence"
