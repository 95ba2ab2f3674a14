#!/usr/bin/env python3
"""Checks that resources/images/ holds pictures in the formats the app loads.

Usage: check_artwork.py [images_dir]   -- exits 1 with a one-line message on failure.
"""
import os
import struct
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
BG_SIZE = (3456, 1312)
BG_MAX_BYTES = 600 * 1024
PEDAL_SIZE = (800, 1328)
ICON_SIZES = (256, 48, 32, 16)


def jpeg_frame(data):
    """(marker, width, height, components) of the first SOF segment, or None."""
    if data[:2] != b"\xff\xd8":
        return None
    i = 2
    while i + 4 <= len(data):
        if data[i] != 0xFF:
            return None
        marker = data[i + 1]
        if marker == 0xFF:          # fill byte
            i += 1
            continue
        if marker in (0xD8, 0x01) or 0xD0 <= marker <= 0xD7:
            i += 2
            continue
        (seg_len,) = struct.unpack(">H", data[i + 2:i + 4])
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            h, w = struct.unpack(">HH", data[i + 5:i + 9])
            return marker, w, h, data[i + 9]
        if marker == 0xDA:          # scan started without a frame header
            return None
        i += 2 + seg_len
    return None


def check_background(path):
    with open(path, "rb") as f:
        data = f.read()
    frame = jpeg_frame(data)
    if frame is None:
        return f"{path}: not a JPEG"
    marker, w, h, comps = frame
    if marker != 0xC0:
        return f"{path}: JPEG is not baseline (SOF marker 0x{marker:02X})"
    if (w, h) != BG_SIZE:
        return f"{path}: {w}x{h}, expected {BG_SIZE[0]}x{BG_SIZE[1]}"
    if comps != 3:
        return f"{path}: {comps} colour components, expected 3"
    if len(data) >= BG_MAX_BYTES:
        return f"{path}: {len(data)} bytes, must stay under {BG_MAX_BYTES}"
    return None


def check_png(path, size, opaque):
    with open(path, "rb") as f:
        head = f.read(29)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return f"{path}: not a PNG"
    # IHDR: bit depth, colour type, interlace
    depth, ctype, interlace = head[24], head[25], head[28]
    if depth != 8 or ctype != 6:
        return f"{path}: PNG is not 8-bit RGBA (depth {depth}, colour type {ctype})"
    if interlace:
        return f"{path}: PNG is interlaced"
    with Image.open(path) as im:
        if im.size != size:
            return f"{path}: {im.size[0]}x{im.size[1]}, expected {size[0]}x{size[1]}"
        if opaque and im.getchannel("A").getextrema()[0] != 255:
            return f"{path}: alpha is not fully opaque"
        if not opaque and im.getchannel("A").getextrema() == (255, 255):
            return f"{path}: icon has no transparent area"
    return None


def check(images_dir):
    """First problem found, or None."""
    files = [("amp_background.png", lambda p: check_background(p))]
    files += [(f"pedal-{i}.png", lambda p: check_png(p, PEDAL_SIZE, True)) for i in range(1, 7)]
    files += [(f"icon_{n}.png", lambda p, n=n: check_png(p, (n, n), False)) for n in ICON_SIZES]
    for name, fn in files:
        path = os.path.join(images_dir, name)
        if not os.path.isfile(path):
            return f"{path}: missing"
        err = fn(path)
        if err:
            return err
    return None


def main():
    images_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "images")
    err = check(images_dir)
    if err:
        print(f"check_artwork: {err}")
        sys.exit(1)
    print("check_artwork: ok")


if __name__ == "__main__":
    main()
