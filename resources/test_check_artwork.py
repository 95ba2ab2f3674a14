#!/usr/bin/env python3
"""The format checker must pass the committed pictures and reject each kind of bad file."""
import os
import shutil
import sys
import tempfile
import unittest
import zlib

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_artwork as ca  # noqa: E402


def write_valid_set(d):
    Image.new("RGB", ca.BG_SIZE, (40, 40, 60)).save(os.path.join(d, "amp_background.png"), "JPEG", quality=80)
    for i in range(1, 7):
        Image.new("RGBA", ca.PEDAL_SIZE, (200, 0, 0, 255)).save(os.path.join(d, f"pedal-{i}.png"))
    for n in ca.ICON_SIZES:
        im = Image.new("RGBA", (n, n), (180, 180, 180, 255))
        im.putpixel((0, 0), (0, 0, 0, 0))
        im.save(os.path.join(d, f"icon_{n}.png"))


def save_interlaced_flag(path, size):
    """PNG whose header claims Adam7 interlacing (Pillow cannot write interlaced PNGs)."""
    Image.new("RGBA", size, (0, 0, 0, 255)).save(path)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    data[28] = 1
    data[29:33] = zlib.crc32(bytes(data[12:29])).to_bytes(4, "big")
    with open(path, "wb") as f:
        f.write(data)


class CheckArtwork(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        write_valid_set(self.dir)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_committed_images_pass(self):
        self.assertIsNone(ca.check(os.path.join(os.path.dirname(ca.__file__), "images")))

    def test_synthetic_valid_set_passes(self):
        self.assertIsNone(ca.check(self.dir))

    def test_rejects_bad_files(self):
        bg = "amp_background.png"
        cases = [
            ("progressive JPEG", bg, lambda p: Image.new("RGB", ca.BG_SIZE).save(p, "JPEG", progressive=True), "baseline"),
            ("greyscale JPEG", bg, lambda p: Image.new("L", ca.BG_SIZE).save(p, "JPEG"), "components"),
            ("wrong JPEG size", bg, lambda p: Image.new("RGB", (1280, 480)).save(p, "JPEG"), "3456x1312"),
            ("real PNG background", bg, lambda p: Image.new("RGB", ca.BG_SIZE).save(p, "PNG"), "not a JPEG"),
            ("oversized JPEG", bg, lambda p: Image.effect_noise(ca.BG_SIZE, 120).convert("RGB").save(p, "JPEG", quality=95),
             "bytes"),
            ("RGB pedal", "pedal-3.png", lambda p: Image.new("RGB", ca.PEDAL_SIZE).save(p), "RGBA"),
            ("see-through pedal", "pedal-2.png", lambda p: Image.new("RGBA", ca.PEDAL_SIZE, (0, 0, 0, 254)).save(p),
             "opaque"),
            ("interlaced pedal", "pedal-6.png", lambda p: save_interlaced_flag(p, ca.PEDAL_SIZE), "interlaced"),
            ("wrong icon size", "icon_32.png", lambda p: Image.new("RGBA", (30, 30)).save(p), "30x30"),
            ("16-bit icon", "icon_16.png", lambda p: Image.new("I;16", (16, 16)).save(p), "8-bit RGBA"),
            ("missing pedal", "pedal-4.png", os.remove, "missing"),
        ]
        for label, name, damage, expected in cases:
            with self.subTest(label):
                write_valid_set(self.dir)
                damage(self.path(name))
                err = ca.check(self.dir)
                self.assertIsNotNone(err)
                self.assertIn(name, err)
                self.assertIn(expected, err)


if __name__ == "__main__":
    unittest.main()
