#!/usr/bin/env python3
"""Writes assets/scenes/BonusStage.json and assets/scenes/Outro.json, the two hand-laid scenes of
the bonus stage and the ending. Run it again after changing the layout here; commit both."""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
TILE = 0.2


def sprite(name, spr, pos, order=0, extra=None):
    comps = [{"type": "SpriteRenderer", "sprite": spr, "sortingOrder": order}]
    if extra:
        comps += extra
    return {"name": name, "position": [round(pos[0], 3), round(pos[1], 3)], "components": comps}


def group(name, children, pos=(0, 0)):
    return {"name": name, "position": list(pos), "children": children}


def camera(background):
    return {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.5],
            "components": [{"type": "Camera", "orthographicSize": 1.5, "background": background}]}


def hills(order, ground):
    # Backdrop and tile sprites hang from their top-left corner. Strips of 256 pixels (3.2 units)
    # fill the 5.3-unit view; the far hills stand on the ground line, the near ones sink into it.
    return [sprite("HillsFar%d" % i, "background/hills_far", (x, ground + 0.875), order)
            for i, x in enumerate((-4.8, -1.6, 1.6))] + \
           [sprite("HillsNear%d" % i, "background/hills_near", (x, ground + 0.9), order + 1)
            for i, x in enumerate((-3.2, 0))]


def ledge(name, left, right, y):
    """A one-way ledge from x = left to right with its top at y, drawn with the plank tiles."""
    n = int(round((right - left) / TILE))
    tiles = []
    for i in range(n):
        kind = "oneway_left" if i == 0 else "oneway_right" if i == n - 1 else "oneway_mid"
        tiles.append(sprite("Plank%d" % i, "tiles/" + kind, (left + i * TILE, y), 2))
    return {"name": name, "tag": "Platform", "layer": "Ground",
            "position": [round((left + right) / 2, 3), round(y - 0.05, 3)],
            "components": [{"type": "BoxCollider", "size": [round(right - left, 3), 0.1]}],
            "children": [dict(t, position=[round(t["position"][0] - (left + right) / 2, 3),
                                          round(t["position"][1] - (y - 0.05), 3)])
                         for t in tiles]}


def item(kind, pos, n):
    return {"template": kind, "name": "%s%d" % (kind.split("/")[1], n),
            "position": [round(pos[0], 3), round(pos[1], 3)]}


# The bonus stage is a tower: the lift climbs it, and the camera climbs with the hero (never
# back down, so a hero who drops off the lift falls out of the view and goes back to the level).
TOWER_STOREYS = 3  # screens of ledges and fruit, 3 units each


def bonus_stage():
    view = camera("#23194a")
    view["components"].append({"type": "CameraFollow", "target": "Player", "offset": [0, 0.9],
                               "riseOnly": True, "useBounds": True, "boundsMin": [0, 1.5],
                               "boundsMax": [0, 1000]})
    objects = [view]
    # The night sky's stars, scattered over each storey but clear of the banner.
    base = [(-2.4, 2.3), (-1.9, 1.4), (-1.3, 2.0), (-0.6, 1.2), (-0.2, 2.2), (0.5, 1.7),
            (1.1, 2.3), (1.6, 1.1), (2.2, 1.9), (2.5, 0.9), (-2.5, 0.8), (0.9, 0.8),
            (-1.0, 0.6), (1.9, 2.5), (-1.6, 2.6)]
    stars = [(x if storey % 2 == 0 else -x, y + 3 * storey)
             for storey in range(TOWER_STOREYS + 1) for x, y in base]
    objects.append(group("Stars", [
        sprite("Star%d" % i, "story/star_0", p, -5,
               [{"type": "Animator", "controller": "star"}])
        for i, p in enumerate(stars)]))
    objects += hills(-4, -0.3)
    objects.append({"template": "flow/LevelCanvas",
                    "components": [{"type": "ControllerManager", "inBonusStage": True}]})
    objects.append({"template": "flow/SoundManager"})
    # The lift the player arrives on; it rises through the middle, between three pairs of ledges.
    objects.append(group("Lift", [
        {"name": "Platform", "layer": "Ground",
         "components": [{"type": "SpriteRenderer", "sprite": "world/platform_bonus",
                         "sortingOrder": 3},
                        {"type": "BoxCollider", "size": [0.6, 0.075]}]}], (0, 0.1)))
    objects.append({"template": "player/Player", "position": [0, 0.16]})
    objects.append({"name": "BonusStage",
                    "components": [{"type": "BonusStage", "platform": "Lift/Platform",
                                    "banner": "Banner"}]})
    # Each storey: three pairs of ledges beside the lift's shaft, fruit along them (the best on
    # the highest), a column of fruit up the shaft with rings beside it; milk at the very top.
    ledges, rows = [], {}
    for storey in range(TOWER_STOREYS):
        lift = 3 * storey
        for k, (left, y, kind) in enumerate(((2.4, 0.7, "items/Apple"), (2.4, 1.35, "items/Orange"),
                                             (2.2, 2.0, "items/Grapes"))):
            inner = 1.0 if left == 2.4 else 0.8
            n = 3 * storey + k + 1
            ledges.append(("LedgeLeft%d" % n, -left, -inner, y + lift))
            ledges.append(("LedgeRight%d" % n, inner, left, y + lift))
            rows[round(y + lift, 3)] = kind
    objects.append(group("Ledges", [ledge(*l) for l in ledges]))
    items = []
    n = 0
    for name, left, right, y in ledges:
        for i in range(6):
            x = left + 0.15 + i * (right - left - 0.3) / 5
            items.append(item(rows[round(y, 3)], (x, y + 0.15), n))
            n += 1
    for storey in range(TOWER_STOREYS):
        lift = 3 * storey
        for i, y in enumerate((0.5, 0.8, 1.1, 1.4, 1.7, 2.0, 2.3, 2.6)):
            items.append(item("items/Orange" if i % 2 else "items/Apple", (0, y + lift), n))
            n += 1
        for x, y in ((-0.45, 1.25), (0.45, 1.25), (-0.45, 1.95), (0.45, 1.95)):
            items.append(item("world/Ring", (x, y + lift), n))
            n += 1
    items.append(item("items/Milk", (0, 3 * TOWER_STOREYS + 0.3), n))
    objects.append(group("Items", items))
    objects.append({"name": "Banner", "components": [
        {"type": "Canvas"},
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
        "children": [{"name": "Title", "components": [
            {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
             "pivot": [0.5, 1], "anchoredPosition": [0, -58], "sizeDelta": [600, 30]},
            {"type": "Text", "text": "BONUS STAGE!", "scale": 3, "color": [1, 0.85, 0.3, 1]}]},
            {"name": "Hint", "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                 "pivot": [0.5, 1], "anchoredPosition": [0, -96], "sizeDelta": [700, 20]},
                {"type": "Text", "text": "RIDE UP, JUMP FOR THE FRUIT, DROP OFF TO GO BACK",
                 "scale": 2, "color": [0.75, 0.8, 0.9, 1]}]}]})
    return {"objects": objects}


def outro():
    objects = [camera("#f2a470")]
    objects += hills(-4, 0.4)
    # Clouds low enough to clear the story band across the top of the view.
    clouds = [("background/cloud_0", (-1.8, 2.1)), ("background/cloud_1", (0.7, 2.2)),
              ("background/cloud_0", (2.0, 1.8))]
    objects.append(group("Clouds", [sprite("Cloud%d" % i, s, p, -3)
                                    for i, (s, p) in enumerate(clouds)]))
    ground = []
    for i in range(-14, 14):
        x = i * TILE
        ground.append(sprite("Top%d" % (i + 14), "tiles/ground_top", (x, 0.4), 1))
        ground.append(sprite("Fill%d" % (i + 14), "tiles/ground_fill", (x, 0.2), 1))
    objects.append(group("Ground", ground))
    objects.append(sprite("Hero", "hero/walk_0", (0, 0.4), 10,
                          [{"type": "Animator", "controller": "outro_hero"}]))
    objects.append(sprite("Mirel", "story/mirel_caged", (0.4, 0.4), 9,
                          [{"type": "Animator", "controller": "mirel"}]))
    objects.append(sprite("Heart", "story/heart", (0.02, 0.92), 12))
    objects.append({"name": "Outro", "position": [0, 0],
                    "components": [
                        {"type": "SaveManager"},
                        {"type": "AudioSource", "clip": "outro_theme", "loop": True,
                         "playOnEnable": True},
                        {"type": "OutroManager", "player": "Hero", "mirel": "Mirel",
                         "heart": "Heart", "story": "Story/Band/Line",
                         "storyLines": STORY_LINES, "ending": "Story/Band/Ending",
                         "scoreText": "Story/Band/Ending/Score/Value"}],
                    "children": [{"name": "Marker", "position": [-0.36, 0.4]}]})
    objects.append(story_band())
    return {"objects": objects}


# One line for the walk-in and for each step of the scene after the arrival (1.5 s each); from
# the heart on, the band holds the end title and the final score instead.
STORY_LINES = ["SIX DENS BEHIND HIM, THE WAY IS CLEAR.",
               "AND THERE, IN HER CAGE, WAITS MIREL!",
               "AND THERE, IN HER CAGE, WAITS MIREL!",
               "THE BARS FALL. TOGETHER AT LAST!",
               "THE BARS FALL. TOGETHER AT LAST!"]


def ui(name, pos, size, extra, children=None, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    o = {"name": name, "components": [
        {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
         "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}] + extra}
    if children:
        o["children"] = children
    return o


def label(text, scale, color, align="Centre"):
    return {"type": "Text", "text": text, "scale": scale, "color": color, "alignment": align}


def story_band():
    gold, white = [1, 0.85, 0.3, 1], [1, 1, 1, 1]
    # "FINAL SCORE 98765" is 17 cells of 18 px: the label ends 45 px right of the middle and a
    # five-digit score starts one cell later, so a typical final score sits centred.
    score = ui("Score", (0, -34), (854, 30), [], [
        ui("Label", (45 - 150, 0), (300, 30), [label("FINAL SCORE", 3, white, "Right")]),
        ui("Value", (63 + 150, 0), (300, 30), [label("00", 3, gold, "Left")])])
    ending = ui("Ending", (0, 0), (854, 120), [], [
        ui("Title", (0, 18), (600, 54), [label("THE END", 6, gold)]), score])
    band = ui("Band", (0, 0), (854, 120),
              [{"type": "Image", "color": [0.17, 0.1, 0.16, 1], "raycastTarget": False}],
              [ui("Line", (0, 0), (820, 30), [label(STORY_LINES[0], 3, white)]), ending],
              anchor=(0.5, 1), pivot=(0.5, 1))
    return {"name": "Story", "components": [
        {"type": "Canvas"},
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
        "children": [band]}


for name, scene in (("BonusStage", bonus_stage()), ("Outro", outro())):
    with open(os.path.join(ROOT, "assets", "scenes", name + ".json"), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
