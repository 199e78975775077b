#!/usr/bin/env python3
"""Draws the Inkcast icon, a page holding a bitmap "A" with a drop of ink, at 16 and
32 pixels in 16 colours, and writes res/inkcast.ico (both pictures, for the Windows
executable) and res/inkcast-16.png and res/inkcast-32.png (through ImageMagick). Run it
again after changing a drawing."""

import pathlib
import struct
import subprocess

COLOURS = {
    " ": "None",
    ".": "#FFFFFF",  # paper
    "o": "#404040",  # page outline
    "g": "#C8C8C8",  # folded corner
    "k": "#D6E2F2",  # pixel grid
    "#": "#101010",  # glyph
    "b": "#1E4FA8",  # ink
    "d": "#143A80",  # ink shadow
    "l": "#7FA8E8",  # ink highlight
}

GLYPH = [
    "..#..",
    ".#.#.",
    "#...#",
    "#...#",
    "#####",
    "#...#",
    "#...#",
]


def draw(size, page, fold, glyph_at, cell, drop):
    grid = [[" "] * size for _ in range(size)]
    left, top, right, bottom = page
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            past_fold = (x - (right - fold)) - (y - top)
            if past_fold > 0:
                continue
            edge = x in (left, right) or y in (top, bottom) or past_fold == 0
            grid[y][x] = "o" if edge else "."
    # The folded flap: a triangle under the cut, its two straight sides outlined.
    for i in range(fold + 1):
        for x in range(right - fold, right - fold + i + 1):
            grid[top + i][x] = "o" if i == fold or x in (right - fold, right - fold + i) else "g"
    gx, gy = glyph_at
    for row, line in enumerate(GLYPH):
        for col, c in enumerate(line):
            for dy in range(cell):
                for dx in range(cell):
                    x, y = gx + col * cell + dx, gy + row * cell + dy
                    gridline = cell > 2 and (dx == cell - 1 or dy == cell - 1)
                    grid[y][x] = "k" if gridline else ("#" if c == "#" else ".")
    cx, cy, r, tip = drop
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            in_ball = dx * dx + dy * dy <= r * r
            # The drop narrows from the ball's widest row up to its tip.
            in_tip = tip <= y + 0.5 <= cy and abs(dx) <= r * (y + 0.5 - tip) / (cy - tip)
            if in_ball or in_tip:
                shade = dx * dx + dy * dy > (r - 1) * (r - 1) and dx + dy > 0
                grid[y][x] = "d" if shade else "b"
    hx, hy = int(cx - r / 2), int(cy - r / 3)
    grid[hy][hx] = "l"
    grid[hy + 1][hx] = "l"
    return ["".join(row) for row in grid]


def write_png(rows, path):
    used = sorted({c for row in rows for c in row})
    xpm = ["/* XPM */", "static char *icon[] = {", f'"{len(rows[0])} {len(rows)} {len(used)} 1",']
    xpm += [f'"{c} c {COLOURS[c]}",' for c in used]
    xpm += [f'"{row}",' for row in rows]
    xpm.append("};")
    subprocess.run(["convert", "xpm:-", "-strip", f"png8:{path}"], input="\n".join(xpm).encode(), check=True)


def icon_image(rows):
    """One picture of an icon file: a 4-bit BMP without its file header, its height
    doubled for the mask that follows the colours. Index 0 is black, which the masked
    (transparent) pixels take so that the screen shows through them unchanged."""
    palette = ["#000000"] + [COLOURS[c] for c in COLOURS if c != " "]
    assert len(palette) <= 16
    index = {c: palette.index(COLOURS[c]) for c in COLOURS if c != " "}
    index[" "] = 0
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, 0, 0, 0, 16, 0)
    colours = b"".join(bytes((int(c[5:7], 16), int(c[3:5], 16), int(c[1:3], 16), 0)) for c in palette)
    colours += bytes(4 * (16 - len(palette)))
    pixels, mask = b"", b""
    # Rows bottom up, each padded to 4 bytes: two pixels a byte, then one bit a pixel.
    for row in reversed(rows):
        line = bytes(index[row[x]] << 4 | index[row[x + 1]] for x in range(0, size, 2))
        pixels += line + bytes(-len(line) % 4)
        bits = int("".join("1" if c == " " else "0" for c in row), 2).to_bytes(size // 8, "big")
        mask += bits + bytes(-len(bits) % 4)
    return header + colours + pixels + mask


def write_ico(pictures, path):
    images = [icon_image(rows) for rows in pictures]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = len(data) + 16 * len(images)
    for rows, image in zip(pictures, images):
        # Width and height, colours, reserved, planes, bits a pixel, size, where it lies.
        data += struct.pack("<BBBBHHII", len(rows), len(rows), 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    path.write_bytes(data + b"".join(images))


here = pathlib.Path(__file__).resolve().parent
small = draw(16, (1, 0, 12, 15), 3, (3, 4), 1, (11.5, 12.0, 3.6, 6.0))
large = draw(32, (3, 1, 24, 30), 6, (6, 6), 3, (23.5, 24.0, 6.5, 12.0))
write_ico([small, large], here / "inkcast.ico")
write_png(small, here / "inkcast-16.png")
write_png(large, here / "inkcast-32.png")
