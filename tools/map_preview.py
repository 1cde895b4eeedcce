#!/usr/bin/env python3
"""Draws a map source (assets/misc/maps/<name>.tilemap) to a PNG to look at while authoring.

    tools/map_preview.py assets/misc/maps/forest1.tilemap out.png [--solid] [--marks] [--scale N]

Reads the tile sheet and the palette from the same assets folder. With --solid, solid cells
are tinted red; with --marks, every mark is outlined (entities in yellow, others in cyan).
Only a look: the data build is what checks a map.
"""
import struct
import sys
import zlib
from pathlib import Path


def read_palette(path):
    colours = []
    for line in path.read_text().splitlines()[1:]:
        words = line.split()
        if len(words) >= 3 and all(w.isdigit() for w in words[:3]):
            colours.append(tuple(int(w) for w in words[:3]))
    return colours


def strip(lines):
    return [l for l in lines if l.strip() and not l.startswith('#')]


def read_sheet(path, palette):
    lines = path.read_text().splitlines()
    legend, tiles, i = {}, {}, 0
    while i < len(lines):
        words = lines[i].split()
        if words[:1] == ['legend']:
            i += 1
            while lines[i].split()[:1] != ['end']:
                w = lines[i].split()
                if w:
                    legend[w[0]] = None if w[1] == 'clear' else palette[int(w[1])]
                i += 1
        elif words[:1] == ['tile']:
            name = words[1]
            tiles[name] = [[legend[c] for c in lines[i + 1 + y]] for y in range(12)]
            i += 12
        i += 1
    return tiles


def read_map(path):
    lines = path.read_text().splitlines()
    legend, layers, solid, marks = {}, [], [], []
    width = height = 0
    i = 0
    while i < len(lines):
        words = lines[i].split()
        if not words or words[0].startswith('#'):
            i += 1
            continue
        if words[0] == 'size':
            width, height = int(words[1]), int(words[2])
        elif words[0] == 'legend':
            i += 1
            while lines[i].split()[:1] != ['end']:
                w = lines[i].split()
                if w:
                    legend[w[0]] = None if w[1] == 'empty' else w[1]
                i += 1
        elif words[0] in ('layer', 'solid'):
            grid = [r for r in lines[i + 1:i + 1 + height]]
            if words[0] == 'layer':
                layers.append([[legend[c] for c in row] for row in grid])
            else:
                solid = [[c == '#' for c in row] for row in grid]
            i += height
        elif words[0] == 'mark':
            nums = [w for w in words[2:] if w.lstrip('-').isdigit()]
            x, y = int(nums[0]), int(nums[1])
            w, h = (int(nums[2]), int(nums[3])) if len(nums) >= 4 else (1, 1)
            marks.append((x, y, w, h, words[-1] == 'entity'))
        i += 1
    return width, height, layers, solid, marks


def write_png(path, pixels, width, height):
    raw = b''.join(b'\x00' + bytes(c for p in pixels[y * width:(y + 1) * width] for c in p) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    Path(path).write_bytes(png)


def main():
    args = sys.argv[1:]
    show_solid = '--solid' in args
    show_marks = '--marks' in args
    scale = int(args[args.index('--scale') + 1]) if '--scale' in args else 2
    source, out = [a for a in args if not a.startswith('--') and not a.isdigit()][:2]
    assets = Path(source).resolve().parents[2]
    palette = read_palette(assets / 'gfx/palettes/palette.gpl')
    sheet = read_sheet(assets / 'gfx/images/tiles/tiles0.tiles', palette)
    width, height, layers, solid, marks = read_map(Path(source))
    W, H = width * 12, height * 12
    img = [(0, 0, 0)] * (W * H)
    for layer in layers:
        for ty in range(height):
            for tx in range(width):
                name = layer[ty][tx]
                if not name:
                    continue
                for y in range(12):
                    for x in range(12):
                        c = sheet[name][y][x]
                        if c is not None:
                            img[(ty * 12 + y) * W + tx * 12 + x] = c
    if show_solid:
        for ty in range(height):
            for tx in range(width):
                if solid[ty][tx]:
                    for y in range(12):
                        for x in range(12):
                            r, g, b = img[(ty * 12 + y) * W + tx * 12 + x]
                            img[(ty * 12 + y) * W + tx * 12 + x] = ((r + 255) // 2, g // 2, b // 2)
    if show_marks:
        for x0, y0, w, h, entity in marks:
            colour = (255, 255, 0) if entity else (0, 255, 255)
            for px in range(x0 * 12, (x0 + w) * 12):
                for py in (y0 * 12, (y0 + h) * 12 - 1):
                    if 0 <= px < W and 0 <= py < H:
                        img[py * W + px] = colour
            for py in range(y0 * 12, (y0 + h) * 12):
                for px in (x0 * 12, (x0 + w) * 12 - 1):
                    if 0 <= px < W and 0 <= py < H:
                        img[py * W + px] = colour
    if scale > 1:
        img = [img[(y // scale) * W + x // scale] for y in range(H * scale) for x in range(W * scale)]
        W, H = W * scale, H * scale
    write_png(out, img, W, H)


if __name__ == '__main__':
    main()
