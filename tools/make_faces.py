#!/usr/bin/env python3
"""Draws the two face pictures (24 x 22 pixels) and writes them as PNG files.

A yellow smiling face and a red frowning face, each on a grey square with a raised edge: light
on the top and left, dark on the bottom and right. Only the standard library is used. Each face
also comes drawn at twice the size (smile@2x.png, 48 x 44), for a window scaled by 1.5 or 2: the
round of the face is drawn afresh at that size, so it stays smooth instead of growing steps.

    tools/make_faces.py [output folder]     (default: assets/faces beside this script's folder)
"""

import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 24, 22

WHITE = (255, 255, 255)
LIGHT_GREY = (192, 192, 192)
DARK_GREY = (128, 128, 128)
BLACK = (0, 0, 0)
YELLOW = (255, 255, 0)
RED = (255, 0, 0)

# Centre and radius of the face, in pixel centres.
CX, CY, RADIUS = 11.0, 10.0, 7.6


def raised_square():
    """Grey square with a two-pixel 3D edge, lit from the top left."""
    img = [[LIGHT_GREY] * WIDTH for _ in range(HEIGHT)]
    for x in range(WIDTH):
        img[0][x] = WHITE
        img[HEIGHT - 1][x] = BLACK
        if 0 < x < WIDTH - 1:
            img[HEIGHT - 2][x] = DARK_GREY
    for y in range(HEIGHT):
        img[y][0] = WHITE
        img[y][WIDTH - 1] = BLACK
        if 0 < y < HEIGHT - 1:
            img[y][WIDTH - 2] = DARK_GREY
    img[HEIGHT - 1][0] = BLACK
    img[0][WIDTH - 1] = BLACK
    return img


def inside(x, y):
    return (x - CX) ** 2 + (y - CY) ** 2 <= RADIUS ** 2


def face(colour, mouth):
    img = raised_square()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if not inside(x, y):
                continue
            edge = not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            img[y][x] = BLACK if edge else colour
    # Eyes: two pixels high each.
    for x, y in ((8, 7), (8, 8), (14, 7), (14, 8)):
        img[y][x] = BLACK
    for x, y in mouth:
        img[y][x] = BLACK
    return img


# The smile curves up at both ends, the frown down.
SMILE = [(6, 11), (7, 12), (8, 13), (9, 13), (10, 14), (11, 14), (12, 14), (13, 13), (14, 13),
         (15, 12), (16, 11)]
FROWN = [(7, 14), (8, 13), (9, 12), (10, 11), (11, 11), (12, 11), (13, 12), (14, 13), (15, 14)]


def face_2x(colour, mouth):
    """The face at twice the size: edges, eyes and mouth twice as thick, the round drawn at the
    finer grid (a ring one picture pixel thick around the same centre)."""
    small = raised_square()
    img = [[small[y // 2][x // 2] for x in range(2 * WIDTH)] for y in range(2 * HEIGHT)]
    for y in range(2 * HEIGHT):
        for x in range(2 * WIDTH):
            # The centre of this fine pixel, in the coarse picture's pixel units.
            fx, fy = (x + 0.5) / 2 - 0.5, (y + 0.5) / 2 - 0.5
            distance = ((fx - CX) ** 2 + (fy - CY) ** 2) ** 0.5
            if distance <= RADIUS + 0.25:
                img[y][x] = BLACK if distance > RADIUS - 0.75 else colour
    for x, y in [(8, 7), (8, 8), (14, 7), (14, 8)] + mouth:
        for dy in (0, 1):
            for dx in (0, 1):
                img[2 * y + dy][2 * x + dx] = BLACK
    return img


def png(img):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in img)
    header = struct.pack(">IIBBBBB", len(img[0]), len(img), 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "faces")
    os.makedirs(out, exist_ok=True)
    for name, img in (("smile.png", face(YELLOW, SMILE)), ("frown.png", face(RED, FROWN)),
                      ("smile@2x.png", face_2x(YELLOW, SMILE)),
                      ("frown@2x.png", face_2x(RED, FROWN))):
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(img))


if __name__ == "__main__":
    main()
