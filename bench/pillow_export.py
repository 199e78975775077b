#!/usr/bin/python3
"""A per-glyph exporter written as a Pillow script, for reference beside inkcast-export:
each character of a CP932 list (one a line) drawn in black on white at PIXELS, cropped
to its ink columns over the full cell height and saved as a 24-bit BMP.

Usage: pillow_export.py FONT-FILE PIXELS LIST OUTPUT-FOLDER
"""
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFont


def main():
    font_file, pixels, list_path, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    font = ImageFont.truetype(font_file, pixels)
    ascent, descent = font.getmetrics()
    height = ascent + descent
    with open(list_path, encoding="cp932") as f:
        characters = [c for c in f.read() if c not in "\r\n"]
    written = 0
    for c in characters:
        width = max(1, int(font.getlength(c)) + pixels)
        image = Image.new("RGB", (width, height), "white")
        ImageDraw.Draw(image).text((0, 0), c, font=font, fill="black")
        box = ImageChops.invert(image).getbbox()
        if box is None:
            continue
        image.crop((box[0], 0, box[2], height)).save(os.path.join(folder, "%d.bmp" % ord(c)))
        written += 1
    print("%d files" % written)


if __name__ == "__main__":
    main()
