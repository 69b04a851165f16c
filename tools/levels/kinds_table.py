#!/usr/bin/env python3
"""Prints the table of every enemy kind, world object and egg content against the shipped levels
(assets/levels/<stage>-<level>.tmj) that hold it, for docs/levels.md.

    python3 tools/levels/kinds_table.py            # the table
    python3 tools/levels/kinds_table.py --missing  # only what no level holds; exit 1 if any
"""
import glob
import json
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")

KINDS = [
    ("Enemies", [("Snail", "enemies/Snail"), ("Beetle", "items/Enemy"), ("Pig", "enemies/Pig"),
                 ("Frog", "enemies/Frog"), ("Crow", "enemies/Crow"), ("Bat", "enemies/Bat"),
                 ("Spider", "enemies/Spider"), ("Octopus", "enemies/Octopus"),
                 ("Swordfish", "enemies/Swordfish"), ("Skull", "enemies/Skull"),
                 ("Snake", "enemies/Snake"), ("Coyote", "enemies/Coyote")]),
    ("Bosses", [("Boss %d" % n, "enemies/Boss%d" % n) for n in range(1, 7)]),
    ("World objects", [("Egg", "world/Egg"), ("Egg spawn (hidden egg)", "world/EggSpawn"),
                       ("Flower (placed or in an egg)", "world/Flower|egg:theFlower"),
                       ("Key (placed or in an egg)", "world/Key|egg:theKey"),
                       ("Ring (placed or in an egg)", "world/Ring|egg:theRing"),
                       ("Extra life", "world/ExtraLife"), ("Pot", "world/Pot"),
                       ("Pot rock", "world/PotRock"), ("Moving platform", "world/MovingPlatform"),
                       ("Platform creator", "world/PlatformCreator"), ("Icicle", "world/Icicle"),
                       ("Rolling boulder", "world/Boulder"),
                       ("Still boulder", "items/Boulder"), ("Spring", "world/Jumper"),
                       ("Water", "world/WaterSplash"), ("Red flame", "items/RedFlame"),
                       ("Rock", "items/Rock"), ("Hammer pick-up", "items/HammerPickup"),
                       ("Fireball pick-up", "items/FireballPickup"),
                       ("Skateboard (placed or in an egg)", "items/SkateboardPickup|egg:skateboard"),
                       ("Timed or key bonus entrance", "flow/BonusEntrance")]),
]
EGG_CONTENTS = ["projectile", "skateboard", "theFairy", "bottle", "theRing", "theFlower", "theKey",
                "theEggplant"]
# Moving platforms by what they do: the flag that makes each kind.
PLATFORM_FLAGS = [("One-way moving platform", "oneWayPlatform"),
                  ("Crumbling (destroyable) platform", "destroyable"),
                  ("Bonus platform (a key removes it)", "bonusPlatform"),
                  ("Custom-ray platform", "customizableRay"),
                  ("Key entrance", "keyTrigger")]


def prop(o, name):
    for p in o.get("properties", []):
        if p["name"] == name or p["name"].endswith("." + name):
            return p.get("value")
    return None


def levels():
    maps = [m for m in glob.glob(os.path.join(ROOT, "assets", "levels", "*.tmj"))
            if re.fullmatch(r"\d+-\d+", os.path.basename(m)[:-4])]
    return sorted(maps, key=lambda m: tuple(int(n) for n in os.path.basename(m)[:-4].split("-")))


def main():
    found = {}
    for path in levels():
        name = os.path.basename(path)[:-4]
        m = json.load(open(path))
        for layer in m.get("layers", []):
            for o in layer.get("objects", []):
                cls = o.get("type") or o.get("class") or ""
                found.setdefault(cls, set()).add(name)
                if cls == "world/Egg":
                    for flag in EGG_CONTENTS:
                        if prop(o, flag) is True:
                            found.setdefault("egg:" + flag, set()).add(name)
                for label, flag in PLATFORM_FLAGS:
                    if prop(o, flag) is True:
                        found.setdefault("flag:" + flag, set()).add(name)
    order = [os.path.basename(p)[:-4] for p in levels()]
    rows = []
    for group, kinds in KINDS:
        for label, cls in kinds:
            where = set()
            for alternative in cls.split("|"):
                where |= found.get(alternative, set())
            rows.append((group, label, where))
    for label, flag in PLATFORM_FLAGS:
        rows.append(("World objects", label, found.get("flag:" + flag, set())))
    for flag in EGG_CONTENTS:
        rows.append(("Egg contents", "`%s`" % flag, found.get("egg:" + flag, set())))
    missing = [r for r in rows if not r[2]]
    if "--missing" in sys.argv:
        for group, label, _ in missing:
            print("%s: %s is in no level" % (group, label))
        return 1 if missing else 0
    print("| Kind | | Levels |")
    print("|---|---|---|")
    for group, label, where in rows:
        cells = ", ".join(l for l in order if l in where) or "—"
        print("| %s | %s | %s |" % (label, group.lower(), cells))
    return 0


if __name__ == "__main__":
    sys.exit(main())
