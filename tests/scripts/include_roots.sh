#!/usr/bin/env bash
# The build itself refuses an include that runs up a layer: a source of each layer, preprocessed
# with the very flags the build gives it (compile_commands.json), finds the headers of its own
# layer and those below, and not one header of a layer above.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
commands="$build/compile_commands.json"
[ -f "$commands" ] || { echo "no $commands: configure with a preset (they export it)"; exit 1; }

python3 - "$commands" "$work" <<'PY'
import json, os, shlex, subprocess, sys

commands, work = sys.argv[1:3]
layers = ["engine", "monetization", "game", "app"]
# One header each layer surely has.
header = {"engine": "engine/core/World.h", "monetization": "monetization/MonetizationManager.h",
          "game": "game/core/Tags.h", "app": "app/Registry.h"}
entries = json.load(open(commands))
faults = []
for layer in layers:
    # Any object of the layer's library (a unity build lists its batches, not the sources).
    entry = next((e for e in entries if f"/tidelark_{layer}.dir/" in e["command"]), None)
    if entry is None:
        sys.exit(f"include_roots: no object of tidelark_{layer} in {commands}")
    args = shlex.split(entry["command"])
    flags = [a for i, a in enumerate(args) if a.startswith(("-I", "-isystem", "-D", "-std"))
             or (i > 0 and args[i - 1] == "-isystem")]
    for other in layers:
        probe = os.path.join(work, f"{layer}_sees_{other}.cpp")
        with open(probe, "w") as f:
            f.write(f'#include "{header[other]}"\n')
        run = subprocess.run([args[0], "-E", "-o", os.devnull, *flags, probe],
                             cwd=entry["directory"], capture_output=True, text=True)
        below = layers.index(other) <= layers.index(layer)
        if below and run.returncode != 0:
            faults.append(f"the {layer} layer cannot include {header[other]}:\n{run.stderr}")
        if not below and run.returncode == 0:
            faults.append(f"the {layer} layer can include {header[other]}, from the layer above it")
for fault in faults:
    print("include_roots:", fault)
sys.exit(1 if faults else 0)
PY
echo "each layer sees its own headers and those below, none above"
