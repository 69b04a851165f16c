#!/usr/bin/env bash
# The folder graph drawn from the includes keeps the layering (docs/architecture.md): no layer
# includes one above it, no engine folder one above or beside it, no game folder one above it, no
# cycle. A small tree with one wrong include of each kind shows the check refuses them.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
graph="$repo/scripts/include_graph.py"

python3 "$graph" --root "$repo"
python3 "$graph" --root "$repo" --dot >"$work/graph.dot" 2>/dev/null
grep -q '"game/core" -> "engine/core"' "$work/graph.dot" || { echo "the drawn graph lacks game/core -> engine/core"; exit 1; }

# A tree that keeps the rules passes; each wrong include alone fails, named by file and line.
mkdir -p "$work/src/engine/core" "$work/src/engine/platform" "$work/src/engine/render" \
  "$work/src/engine/audio" "$work/src/monetization" "$work/src/game/core" "$work/src/game/world" \
  "$work/src/game/ui" "$work/src/app"
printf '#include "engine/platform/Log.h"\n' >"$work/src/engine/core/World.h"
printf "#pragma once\n" >"$work/src/engine/platform/Log.h"
printf '#include "engine/core/World.h"\n' >"$work/src/engine/render/Sprite.h"
printf '#include "engine/core/World.h"\n' >"$work/src/engine/audio/AudioSource.h"
printf '#include "engine/core/World.h"\n' >"$work/src/monetization/Ads.h"
printf '#include "engine/core/World.h"\n' >"$work/src/game/core/RunState.h"
printf '#include "monetization/Ads.h"\n#include "engine/render/Sprite.h"\n' >"$work/src/game/world/Egg.h"
printf '#include "game/core/RunState.h"\n' >"$work/src/game/world/Pot.h"
printf '#include "game/world/Egg.h"\n' >"$work/src/game/ui/Entry.cpp"
printf '#include "game/world/Egg.h"\n' >"$work/src/app/Registry.cpp"
python3 "$graph" --root "$work" >/dev/null

refused() {  # file, include, words the complaint must hold
  local file=$1 include=$2 words=$3 out
  cp "$work/src/$file" "$work/keep"
  printf '\n  #include "%s"\n' "$include" >>"$work/src/$file"
  if out=$(python3 "$graph" --root "$work"); then
    echo "an include of $include from $file should be refused"
    exit 1
  fi
  grep -q "src/$file:3: #include \"$include\": .*$words" <<<"$out" || {
    echo "$out"
    echo "the complaint should name src/$file:3 and say \"$words\""
    exit 1
  }
  mv "$work/keep" "$work/src/$file"
}
refused monetization/Ads.h game/world/Egg.h "the monetization layer includes the game layer"
refused engine/core/World.h app/Registry.h "the engine layer includes the app layer"
refused engine/platform/Log.h engine/render/Sprite.h "engine/platform includes engine/render, above"
refused engine/audio/AudioSource.h engine/input/Input.h "engine/audio includes engine/input, beside"
refused engine/core/World.h engine/render/Sprite.h "above it"
refused game/core/RunState.h game/world/Egg.h "game/core includes game/world, above it"
refused game/world/Pot.h game/ui/Entry.h "game/world includes game/ui, above it"
refused game/world/Pot.h game/extras/Cheats.h "game/extras has no level among the game's folders"
python3 "$graph" --root "$work" >/dev/null
echo "the layering holds"
