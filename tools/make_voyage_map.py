#!/usr/bin/env python3
"""Writes the voyage's map source, assets/misc/maps/boatin.tilemap: 387 columns of open sea.

    tools/make_voyage_map.py [assets/misc/maps/boatin.tilemap]

The map is too long to draw by hand, so this script lays it out: the sea everywhere, with
rocks and sandbars scattered over the northern rows (from a fixed seed, so the same map comes
out every time). The ship sails on rows 5 to 8 (eastward on row 6, westward on row 7, and one
row further south when the captain turns back on row 7), so those rows stay open water.
Edit this script and run it again rather than editing the map source.
"""
import random
import sys
from pathlib import Path

WIDTH = 387
HEIGHT = 9
LAYERS = 4
SEED = 387
# Rows the ship may sail on; nothing stands there.
SAILING_ROWS = range(5, HEIGHT)

HEADER = """\
# The open sea between the western and the eastern beach, sailed across on the voyage.
# Made by tools/make_voyage_map.py: edit that script and run it again.
#
# On this map the party is the ship: the leader's hidden entity sails along row 6 eastward
# and row 7 westward, and the ship is drawn over it. Rocks and sandbars lie to the north.
#
# Layers: 0 the sea, 1 and 2 empty, 3 empty (the ship and a retried boss battle draw there).
"""


def build():
    rng = random.Random(SEED)
    ground = [['~'] * WIDTH for _ in range(HEIGHT)]
    solid = [['.'] * WIDTH for _ in range(HEIGHT)]
    for x in range(2, WIDTH - 2):
        for y in range(0, min(SAILING_ROWS)):
            if (x, y) == (0, 0):
                continue
            roll = rng.random()
            if roll < 0.025:
                ground[y][x] = 'r'
                solid[y][x] = '#'
            elif roll < 0.04:
                ground[y][x] = 'b'
    return ground, solid


def write(path):
    ground, solid = build()
    empty = ['-' * WIDTH for _ in range(HEIGHT)]
    lines = [HEADER, f'size {WIDTH} {HEIGHT}', f'layers {LAYERS}', '', 'legend', '- empty', '~ water',
             'r sea_rock', 'b sandbar', 'end', '', 'layer 0']
    lines += [''.join(row) for row in ground]
    for layer in range(1, LAYERS):
        lines += ['', f'layer {layer}'] + empty
    lines += ['', 'solid'] + [''.join(row) for row in solid]
    Path(path).write_text('\n'.join(lines) + '\n')


if __name__ == '__main__':
    write(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / 'assets/misc/maps/boatin.tilemap')
