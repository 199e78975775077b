#!/usr/bin/env python3
"""Draws the Inkcast icon, a page holding a bitmap "A" with a drop of ink, at 16 and
32 pixels in 16 colours, and writes res/inkcast-16.png and res/inkcast-32.png through
ImageMagick. Run it again after changing a drawing."""

import pathlib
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


here = pathlib.Path(__file__).resolve().parent
write_png(draw(16, (1, 0, 12, 15), 3, (3, 4), 1, (11.5, 12.0, 3.6, 6.0)), here / "inkcast-16.png")
write_png(draw(32, (3, 1, 24, 30), 6, (6, 6), 3, (23.5, 24.0, 6.5, 12.0)), here / "inkcast-32.png")
