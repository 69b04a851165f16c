#!/usr/bin/env python3
# Draws the six bosses' frames as pixel-art text: filled shapes, then a 'k' outline around them.
import math

def grid(w, h): return [['.'] * w for _ in range(h)]

def ellipse(g, cx, cy, rx, ry, c):
    for y in range(len(g)):
        for x in range(len(g[0])):
            if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1: g[y][x] = c

def rect(g, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(len(g), y1)):
        for x in range(max(0, x0), min(len(g[0]), x1)):
            g[y][x] = c

def px(g, x, y, c):
    if 0 <= y < len(g) and 0 <= x < len(g[0]): g[y][x] = c

def outline(g):
    h, w = len(g), len(g[0])
    out = [row[:] for row in g]
    for y in range(h):
        for x in range(w):
            if g[y][x] != '.': continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                xx, yy = x + dx, y + dy
                if 0 <= xx < w and 0 <= yy < h and g[yy][xx] not in '.k':
                    out[y][x] = 'k'
                    break
    return out

def text(name, g, pivot=None):
    lines = [f"frame {name}"]
    if pivot: lines.append(f"pivot {pivot[0]} {pivot[1]}")
    lines += [''.join(r) for r in outline(g)]
    return '\n'.join(lines) + '\n'

# Each boss: skin (main, shade), belly, trim, eyes, head feature, flame colours (outer, mid, core).
BOSSES = [
    dict(n=1, main='n', shade='N', belly='t', trim='m', eye='y', feature='tusks', flame='roy', wide=0),
    dict(n=2, main='l', shade='d', belly='w', trim='C', eye='b', feature='ears', flame='Ccw', wide=1),
    dict(n=3, main='g', shade='G', belly='v', trim='q', eye='r', feature='frills', flame='Ggv', wide=2),
    dict(n=4, main='p', shade='P', belly='e', trim='j', eye='y', feature='horns', flame='Ppe', wide=1),
    dict(n=5, main='r', shade='R', belly='o', trim='m', eye='y', feature='spikes', flame='Roy', wide=2),
    dict(n=6, main='D', shade='k', belly='d', trim='Y', eye='r', feature='crown', flame='Ppw', wide=3),
]

W, H = 40, 44  # body, facing left; pivot at its centre

def body(b, pose):
    g = grid(W, H)
    wd = b['wide']
    # legs: the walk frames swap their stride
    lx = {'walk_0': (11, 24), 'walk_1': (13, 22), 'throw_0': (12, 23), 'throw_1': (10, 25)}[pose]
    for x0 in lx:
        rect(g, x0, 32, x0 + 6, 41, b['shade'])
        rect(g, x0 - 1, 40, x0 + 7, 43, b['trim'])
    # torso
    ellipse(g, 20, 22, 12 + wd, 13, b['main'])
    ellipse(g, 18, 25, 7 + wd // 2, 8, b['belly'])
    rect(g, 8 - wd, 30, 32 + wd, 32, b['trim'])  # belt
    px(g, 19, 31, 'y'); px(g, 20, 31, 'y')
    # the back arm (right) always hangs
    ellipse(g, 32 + wd, 24, 3, 7, b['shade'])
    # the throwing arm (left)
    if pose in ('walk_0', 'walk_1'):
        dy = 0 if pose == 'walk_0' else 1
        ellipse(g, 8 - wd, 24 + dy, 3, 7, b['shade'])
        ellipse(g, 8 - wd, 31 + dy, 3, 2, b['main'])
    elif pose == 'throw_0':  # wind-up: arm up and back
        ellipse(g, 28, 8, 3, 7, b['shade'])
        ellipse(g, 29, 3, 3, 2.5, b['main'])
    else:  # release: arm thrust forward
        ellipse(g, 5, 20, 6, 3, b['shade'])
        ellipse(g, 2.5, 20, 2.5, 2.5, b['main'])
    return g

HW, HH = 26, 22  # head, facing left; pivot at the bottom middle

def head(b, hurt):
    g = grid(HW, HH)
    f = b['feature']
    face = 'e' if hurt else b['main']
    if f == 'ears':
        ellipse(g, 5, 6, 3, 4, b['shade']); ellipse(g, 21, 6, 3, 4, b['shade'])
    if f == 'horns':
        for i in range(6):
            px(g, 5 - i // 2, 7 - i, 'w'); px(g, 6 - i // 2, 7 - i, 'w')
            px(g, 20 + i // 2, 7 - i, 'w'); px(g, 19 + i // 2, 7 - i, 'w')
    if f == 'spikes':
        for x0 in (7, 12, 17):
            for i in range(4):
                rect(g, x0 + i // 2, 5 - i, x0 + 3 - i // 2, 6 - i, 'y')
    if f == 'frills':
        ellipse(g, 3, 12, 3, 6, b['belly']); ellipse(g, 23, 12, 3, 6, b['belly'])
    ellipse(g, 13, 13, 10, 8, face)
    ellipse(g, 11, 16, 5, 3, b['belly'] if not hurt else 'e')  # muzzle
    if f == 'crown':
        rect(g, 6, 3, 20, 6, 'y')
        for x0 in (6, 10, 14, 18):
            rect(g, x0, 1, x0 + 2, 3, 'y')
        px(g, 13, 4, 'r')
    # brow and eyes; the hurt face squeezes them shut
    rect(g, 5, 8, 18, 9, b['trim'])
    if hurt:
        for x0 in (6, 13):
            px(g, x0, 10, 'k'); px(g, x0 + 1, 11, 'k'); px(g, x0 + 2, 10, 'k')
        rect(g, 8, 17, 14, 18, 'k')
    else:
        for x0 in (6, 13):
            rect(g, x0, 10, x0 + 3, 12, 'w')
            px(g, x0, 11, 'k'); px(g, x0, 10, b['eye'])
        rect(g, 8, 17, 15, 18, 'k')
    if f == 'tusks':
        rect(g, 7, 15, 8, 19, 'w'); rect(g, 14, 15, 15, 19, 'w')
    return g

def flame(b, size, phase):
    outer, mid, core = b['flame']
    w, h = (10, 12) if size == 'small' else (16, 18)
    g = grid(w, h)
    cx = w / 2
    sway = 0.6 if phase else -0.6
    ellipse(g, cx, h * 0.62, w * 0.42, h * 0.36, outer)
    for i in range(int(h * 0.35)):
        r = (1 - i / (h * 0.35)) * w * 0.22
        ellipse(g, cx + sway * i / 3, h * 0.3 - i * 0.6 + 1, r + 0.4, 1.2, outer)
    ellipse(g, cx, h * 0.66, w * 0.28, h * 0.24, mid)
    ellipse(g, cx, h * 0.72, w * 0.14, h * 0.13, core)
    return g

out = ["# The six bosses, one per stage: body frames (walking, wind-up and release of a throw,",
       "# facing left, pivot at the middle of the body), the head (normal and hit, pivot at its",
       "# chin) and the flames they throw (small while they hang, big once thrown).",
       "# Drawn by tools/art/make_bosses.py; edit that and run it again.", ""]
for b in BOSSES:
    n = b['n']
    for pose in ('walk_0', 'walk_1', 'throw_0', 'throw_1'):
        out.append(text(f"boss{n}_{pose}", body(b, pose), (W // 2, H // 2)))
    out.append(text(f"boss{n}_head", head(b, False), (HW // 2, HH)))
    out.append(text(f"boss{n}_head_hit", head(b, True), (HW // 2, HH)))
    for phase in (0, 1):
        out.append(text(f"boss{n}_flame_{phase}", flame(b, 'small', phase), (5, 6)))
    for phase in (0, 1):
        out.append(text(f"boss{n}_bigflame_{phase}", flame(b, 'big', phase), (8, 9)))
import sys
open(sys.argv[1], 'w').write('\n'.join(out))
