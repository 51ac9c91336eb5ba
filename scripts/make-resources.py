#!/usr/bin/env python3
"""Makes the program's shipped resources: the built-in pointer picture and its mask, the start and
stop sound, the cursor editor's backdrop and the 128x128 icon. Run once; the files are committed."""
import math, os, struct, sys, wave, zlib

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

def png(path, w, h, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    open(os.path.join(out, path), "wb").write(data)

# The classic arrow: '#' black outline, '.' white fill, ' ' outside.
ARROW = [
    "#           ",
    "##          ",
    "#.#         ",
    "#..#        ",
    "#...#       ",
    "#....#      ",
    "#.....#     ",
    "#......#    ",
    "#.......#   ",
    "#........#  ",
    "#.........# ",
    "#......#####",
    "#...#..#    ",
    "#..##..#    ",
    "#.#  #..#   ",
    "##   #..#   ",
    "#     #..#  ",
    "      #..#  ",
    "       ##   ",
]
W, H = len(ARROW[0]), len(ARROW)
png("CursorPic.png", W, H, lambda x, y: (0, 0, 0) if ARROW[y][x] == "#" else (255, 255, 255))
png("CursorMask.png", W, H, lambda x, y: (255, 255, 255) if ARROW[y][x] == " " else (0, 0, 0))

def backdrop(x, y):
    c = 200 if ((x // 16) + (y // 16)) % 2 == 0 else 235
    return (c, c, c + 10 if c < 245 else c)
png("desktopbackground.png", 256, 192, backdrop)

def icon(x, y):
    cx, cy = x - 63.5, y - 63.5
    r = math.hypot(cx, cy)
    if r > 60:
        return (255, 255, 255)
    if r > 54:
        return (40, 40, 48)
    if math.hypot(cx, cy) < 22:
        return (220, 40, 40)  # the record dot
    return (70, 110, 170)
png("Tillowen_Icon.png", 128, 128, icon)

# A short two-tone chime, 16-bit mono.
rate = 44100
frames = bytearray()
for i in range(int(rate * 0.25)):
    t = i / rate
    f = 880 if t < 0.1 else 1320
    env = min(1.0, i / 200) * math.exp(-t * 10)
    frames += struct.pack("<h", int(12000 * env * math.sin(2 * math.pi * f * t)))
with wave.open(os.path.join(out, "record.wav"), "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
