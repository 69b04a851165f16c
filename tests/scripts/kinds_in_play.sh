#!/usr/bin/env bash
# Every enemy kind, world object and egg content of the game is met in a shipped level, and the
# table of where each is (docs/levels.md, "Where each kind is") is the one the maps make.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
python3 "$repo/tools/levels/kinds_table.py" --missing
python3 - "$repo" <<'PY'
import subprocess, sys
repo = sys.argv[1]
table = subprocess.run(["python3", repo + "/tools/levels/kinds_table.py"], capture_output=True,
                       text=True, check=True).stdout
if table not in open(repo + "/docs/levels.md").read():
    sys.exit("kinds_in_play: docs/levels.md's table is not what the maps hold; "
             "run tools/levels/kinds_table.py and paste it there")
print("kinds_in_play: every kind is in a level, and docs/levels.md says where")
PY
