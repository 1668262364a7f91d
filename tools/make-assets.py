#!/usr/bin/python3
"""Makes the client's compiled-in assets and the launcher icon.

- client/resources/fonts/Consolas.ttf and carolingia.ttf: renamed copies of DejaVu Sans Mono
  and DejaVu Serif (Debian's fonts-dejavu-core), whose licence allows modified, renamed copies.
- client/resources/logo.png: 1000 x 1000 RGBA, 16 bits per channel, drawn here.
- launcher/Vexto_Launcher.ico: the logo at 16, 32, 48, 64 and 128 pixels.

Needs fonts-dejavu-core, python3-fonttools and python3-pil.
"""
import io
import math
import pathlib
import shutil
import struct
import zlib

from fontTools.ttLib import TTFont
from PIL import Image

ROOT = pathlib.Path(__file__).resolve().parent.parent
RESOURCES = ROOT / "client" / "resources"
DEJAVU = pathlib.Path("/usr/share/fonts/truetype/dejavu")


def rename_font(source, target, family):
    font = TTFont(source)
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 16):
            names.setName(family, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 2 or record.nameID == 17:
            names.setName("Regular", record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 4:
            names.setName(family, 4, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName(family + "-Regular", 6, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 3:
            names.setName(family + " Regular (Vexto)", 3, record.platformID, record.platEncID, record.langID)
    font.save(target)


def logo_pixel(x, y, size):
    """Premultiplied-free RGBA in 0..1: an amber ring around a dark disc with a V."""
    cx = cy = (size - 1) / 2
    dx, dy = (x - cx) / cx, (y - cy) / cy
    r = math.hypot(dx, dy)
    if r > 1.0:
        return (0.0, 0.0, 0.0, 0.0)
    edge = min(1.0, (1.0 - r) * size / 4)  # soft outer edge
    if r > 0.86:
        shade = 0.75 + 0.25 * (1 - dy) / 2
        return (0.93 * shade, 0.63 * shade, 0.25 * shade, edge)
    # dark disc with a faint radial glow
    glow = 0.23 + 0.12 * (1 - r)
    color = (glow, glow, glow * 1.05)
    # the V: two strokes from the top corners to the bottom centre
    px, py = dx, dy
    if -0.55 < py < 0.55:
        t = (py + 0.55) / 1.1
        half_width = 0.16 - 0.1 * t
        left = -0.5 + 0.5 * t
        right = 0.5 - 0.5 * t
        if abs(px - left) < half_width or abs(px - right) < half_width:
            light = 0.85 + 0.15 * (1 - t)
            color = (0.92 * light, 0.92 * light, 0.92 * light)
    return (*color, 1.0)


def png_rgba16(size, pixel):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            for c in pixel(x, y, size):
                rows += struct.pack(">H", max(0, min(65535, round(c * 65535))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 16, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    fonts = RESOURCES / "fonts"
    fonts.mkdir(parents=True, exist_ok=True)
    rename_font(DEJAVU / "DejaVuSansMono.ttf", fonts / "Consolas.ttf", "Consolas")
    rename_font(DEJAVU / "DejaVuSerif.ttf", fonts / "carolingia.ttf", "Carolingia")
    licence = pathlib.Path("/usr/share/doc/fonts-dejavu-core/copyright")
    shutil.copyfile(licence, fonts / "LICENSE-DejaVu.txt")

    logo = png_rgba16(1000, logo_pixel)
    (RESOURCES / "logo.png").write_bytes(logo)

    image = Image.open(io.BytesIO(png_rgba16(256, logo_pixel))).convert("RGBA")
    image.save(ROOT / "launcher" / "Vexto_Launcher.ico",
               sizes=[(16, 16), (32, 32), (48, 48), (64, 64), (128, 128)])
    image.save(ROOT / "client" / "resources" / "vexto.png")


if __name__ == "__main__":
    main()
