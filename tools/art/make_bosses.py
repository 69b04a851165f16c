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

# Each boss: skin (main, shade), belly, trim, eyes, head feature, flame colours (outer, mid, core),
# the shape of its body and the colour its face flashes when hit.
BOSSES = [
    dict(n=1, main='n', shade='N', belly='t', trim='m', eye='y', feature='tusks', flame='roy', wide=0,
         shape='brute', hurt='o'),
    dict(n=2, main='l', shade='d', belly='w', trim='C', eye='b', feature='ears', flame='Ccw', wide=1,
         shape='crab', hurt='c'),
    dict(n=3, main='g', shade='G', belly='v', trim='q', eye='r', feature='frills', flame='Ggv', wide=2,
         shape='lizard', hurt='y'),
    dict(n=4, main='p', shade='P', belly='e', trim='j', eye='y', feature='horns', flame='Ppe', wide=1,
         shape='yeti', hurt='e'),
    dict(n=5, main='r', shade='R', belly='o', trim='m', eye='y', feature='spikes', flame='Roy', wide=2,
         shape='armour', hurt='w'),
    dict(n=6, main='D', shade='k', belly='d', trim='Y', eye='r', feature='crown', flame='Ppw', wide=3,
         shape='king', hurt='l'),
]

W, H = 40, 44  # body, facing left; pivot at its centre

def tri(g, x0, y0, x1, y1, x2, y2, c):
    # a filled triangle, for spines, spikes and robes
    for y in range(len(g)):
        for x in range(len(g[0])):
            px_, py_ = x + 0.5, y + 0.5
            d1 = (px_ - x1) * (y0 - y1) - (x0 - x1) * (py_ - y1)
            d2 = (px_ - x2) * (y1 - y2) - (x1 - x2) * (py_ - y2)
            d3 = (px_ - x0) * (y2 - y0) - (x2 - x0) * (py_ - y0)
            neg = d1 < 0 or d2 < 0 or d3 < 0
            pos = d1 > 0 or d2 > 0 or d3 > 0
            if not (neg and pos): g[y][x] = c

STRIDE = {'walk_0': (11, 24), 'walk_1': (13, 22), 'throw_0': (12, 23), 'throw_1': (10, 25)}

def legs(g, b, pose, width=6, top=32):
    for x0 in STRIDE[pose]:
        rect(g, x0, top, x0 + width, 41, b['shade'])
        rect(g, x0 - 1, 40, x0 + width + 1, 43, b['trim'])

def arms(g, b, pose, wd, hang=7, hand='main'):
    # the back arm (right) always hangs; the front (left) one walks, winds up and throws
    ellipse(g, 32 + wd, 24, 3, hang, b['shade'])
    if pose in ('walk_0', 'walk_1'):
        dy = 0 if pose == 'walk_0' else 1
        ellipse(g, 8 - wd, 24 + dy, 3, hang, b['shade'])
        ellipse(g, 8 - wd, 24 + hang + dy, 3, 2, b[hand])
    elif pose == 'throw_0':  # wind-up: arm up and back
        ellipse(g, 28, 8, 3, 7, b['shade'])
        ellipse(g, 29, 3, 3, 2.5, b[hand])
    else:  # release: arm thrust forward
        ellipse(g, 5, 20, 6, 3, b['shade'])
        ellipse(g, 2.5, 20, 2.5, 2.5, b[hand])

def body(b, pose):
    g = grid(W, H)
    wd = b['wide']
    shape = b['shape']
    step = 0 if pose in ('walk_0', 'throw_0') else 1
    if shape == 'brute':
        # a round brute with a shaggy mane humped over its shoulders, a tail and a belt
        legs(g, b, pose)
        for i in range(6):
            ellipse(g, 30 + i * 0.6, 9 + 3.5 * i, 5 - i * 0.5, 3, b['shade'])
        for x0, y0 in ((24, 9), (29, 8), (34, 12)):  # tufts standing up from the hump
            tri(g, x0 - 2, y0 + 2, x0 + 2, y0 + 2, x0 + 1, y0 - 4, b['shade'])
        for i in range(6):  # the tail, flicking with the stride
            ellipse(g, 33 + i, 33 - i * (1 + step) * 0.5, 1.5, 1.5, b['shade'])
        ellipse(g, 20, 22, 12 + wd, 13, b['main'])
        ellipse(g, 18, 25, 7 + wd // 2, 8, b['belly'])
        rect(g, 8 - wd, 30, 32 + wd, 32, b['trim'])  # belt
        px(g, 19, 31, 'y'); px(g, 20, 31, 'y')
        arms(g, b, pose, wd)
    elif shape == 'crab':
        # a crab-backed beach brawler: a wide shell low on six thin legs, a pincer for a fist
        for i, x0 in enumerate((6, 12, 18, 24, 30, 35)):
            lean = (1 if (i + step) % 2 else -1)
            for y in range(30, 42):
                px(g, x0 + lean * (y - 30) // 4, y, b['shade'])
                px(g, x0 + 1 + lean * (y - 30) // 4, y, b['shade'])
        ellipse(g, 20, 26, 17, 9, b['main'])
        ellipse(g, 20, 23, 12, 5, b['belly'])
        for x0 in (9, 15, 25, 31):
            px(g, x0, 28, b['trim']); px(g, x0 + 1, 28, b['trim'])
        ellipse(g, 20, 14, 6, 6, b['main'])  # the neck under the head
        arms(g, b, pose, wd, hang=6, hand='trim')
        # the pincer: a notch cut in the fist
        if pose == 'throw_1':
            rect(g, 0, 20, 3, 21, '.')
        elif pose == 'throw_0':
            rect(g, 29, 1, 30, 4, '.')
        else:
            rect(g, 7 - wd, 30 + step + 1, 10 - wd, 31 + step + 1, '.')
    elif shape == 'lizard':
        # a hunched cave lizard: a pear of a body, spines on its back, a tail sweeping behind
        for i in range(14):
            ellipse(g, 27 + i * 0.8, 30 + i * 0.7, 3.5 - i * 0.2, 2.5, b['shade'])
        for x0, y0 in ((27, 8), (31, 13), (33, 19)):
            tri(g, x0 - 2, y0 + 3, x0 + 3, y0 - 3, x0 + 3, y0 + 3, b['trim'])
        legs(g, b, pose, width=7, top=30)
        ellipse(g, 21, 24, 11 + wd // 2, 14, b['main'])
        ellipse(g, 17, 27, 6, 9, b['belly'])
        for y in (22, 26, 30, 34):
            rect(g, 13, y, 21, y + 1, b['shade'])  # belly scales
        arms(g, b, pose, wd, hang=6)
    elif shape == 'yeti':
        # a shaggy ice giant: broad shoulders, fur hanging in points, long arms, short legs
        legs(g, b, pose, width=7, top=34)
        rect(g, 6, 12, 35, 34, b['main'])
        ellipse(g, 20, 13, 15, 6, b['main'])
        for x0 in range(6, 35, 4):  # the fur's ragged hem
            tri(g, x0, 33, x0 + 4, 33, x0 + 2, 37 + (x0 // 4 + step) % 2, b['main'])
        for x0 in range(8, 34, 5):  # tufts
            px(g, x0, 18 + x0 % 3, b['shade']); px(g, x0 + 1, 24 + x0 % 4, b['shade'])
        ellipse(g, 20, 24, 6, 7, b['belly'])
        arms(g, b, pose, wd + 1, hang=10)
    elif shape == 'armour':
        # a desert knight in banded plate: stacked plates, a narrow waist, spiked shoulders
        legs(g, b, pose, width=5, top=31)
        for x0 in STRIDE[pose]:
            rect(g, x0 - 1, 34, x0 + 6, 36, b['belly'])  # knee plates
        for i, (y0, half) in enumerate(((11, 11), (16, 12), (21, 11), (26, 8))):
            rect(g, 20 - half, y0, 20 + half, y0 + 5, b['main'] if i % 2 == 0 else b['shade'])
            rect(g, 20 - half, y0 + 4, 20 + half, y0 + 5, b['trim'])
        rect(g, 14, 30, 26, 33, b['trim'])
        px(g, 19, 31, 'y'); px(g, 20, 31, 'y')
        for x0 in (7, 30):  # shoulder spikes
            tri(g, x0, 12, x0 + 4, 12, x0 + 2, 4, 'y')
        arms(g, b, pose, wd - 1, hang=6, hand='belly')
    else:  # king
        # the fire king: a long robe to the ground with a gold hem, a cape behind, no legs seen
        sway = 1 if step else -1
        tri(g, 31, 8, 39, 42, 24, 42, 'P')  # the cape
        tri(g, 20, 8, 4 + sway, 42, 34 + sway, 42, b['main'])
        rect(g, 4 + sway, 39, 35 + sway, 42, b['trim'])  # the hem
        rect(g, 18, 12, 22, 40, b['trim'])  # the robe's gold band
        for y in range(14, 38, 6):
            px(g, 20, y, 'r')
        ellipse(g, 20, 13, 9, 5, b['main'])
        for x0 in STRIDE[pose]:  # the toes under the hem
            rect(g, x0, 42, x0 + 5, 44, b['shade'])
        arms(g, b, pose, wd - 1, hang=8, hand='belly')
    return g

HW, HH = 26, 22  # head, facing left; pivot at the bottom middle

def head(b, hurt):
    g = grid(HW, HH)
    f = b['feature']
    face = b['hurt'] if hurt else b['main']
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
    ellipse(g, 11, 16, 5, 3, b['belly'] if not hurt else b['hurt'])  # muzzle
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

out = ["# The six bosses, one per stage, each with a body of its own: body frames (walking,",
       "# wind-up and release of a throw,",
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
