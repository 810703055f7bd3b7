#!/usr/bin/python3
"""Draws the game's icons and pictures into content/textures/ui/ and
content/textures/promo/ from vector shapes, with nothing but the standard
library, so the committed PNGs can be made again byte for byte:

    /usr/bin/python3 tools/icons/make_icons.py          # writes them
    /usr/bin/python3 tools/icons/make_icons.py --check  # says which differ, exit 1

Each picture is a list of layers, each a colour and a shape given by its
signed distance (negative inside) in a unit square, y down. A pixel's cover
is its distance in pixels, clamped: edges come out smooth at the size drawn.
Icons are white so that the skin tints them; the coin, the star and the
pictures carry their own colours. Icons are drawn at twice the size they
usually show at (128 px for a 64 px button).
"""
import math
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
UI = ROOT / "content" / "textures" / "ui"
PROMO = ROOT / "content" / "textures" / "promo"

WHITE = (1.0, 1.0, 1.0, 1.0)

# ---------------------------------------------------------------------------
# Shapes: functions of (x, y) giving the signed distance to the outline.


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    # Close enough to a true distance for the soft edge of a pad.
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * min(rx, ry)


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def box(cx, cy, hw, hh, rad=0.0, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)

    def f(x, y):
        dx, dy = x - cx, y - cy
        dx, dy = c * dx + s * dy, -s * dx + c * dy
        qx, qy = abs(dx) - hw + rad, abs(dy) - hh + rad
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - rad
    return f


def segment(ax, ay, bx, by, w):
    def f(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - w / 2
    return f


def polyline(points, w):
    parts = [segment(*points[i], *points[i + 1], w) for i in range(len(points) - 1)]
    return union(*parts)


def polygon(points, rad=0.0):
    n = len(points)

    def f(x, y):
        d = (x - points[0][0]) ** 2 + (y - points[0][1]) ** 2
        sign = 1.0
        j = n - 1
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[j]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            d = min(d, (wx - ex * t) ** 2 + (wy - ey * t) ** 2)
            c1, c2, c3 = y >= ay, y < by, ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                sign = -sign
            j = i
        return sign * math.sqrt(d) - rad
    return f


def arc(cx, cy, r, w, a0, a1):
    """A ring from angle a0 to a1 (radians, y down, clockwise), round ends."""
    e0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
    e1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))

    def f(x, y):
        a = math.atan2(y - cy, x - cx)
        span = (a1 - a0) % (2 * math.pi)
        if (a - a0) % (2 * math.pi) <= span:
            return abs(math.hypot(x - cx, y - cy) - r) - w / 2
        return min(math.hypot(x - e0[0], y - e0[1]), math.hypot(x - e1[0], y - e1[1])) - w / 2
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def star_points(cx, cy, r_out, r_in, n=5):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = -math.pi / 2 + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ---------------------------------------------------------------------------
# Rendering


def render(width, height, layers, background=None):
    """layers: (colour, shape) or (colour_fn, shape) drawn in order, each over the last."""
    rows = []
    for py in range(height):
        row = bytearray()
        for px in range(width):
            x, y = (px + 0.5) / width, (py + 0.5) / height
            r = g = b = a = 0.0
            if background:
                r, g, b, a = background(x, y)
            for colour, shape in layers:
                d = shape(x, y) * min(width, height)
                cover = max(0.0, min(1.0, 0.5 - d))
                if cover <= 0:
                    continue
                cr, cg, cb, ca = colour(x, y) if callable(colour) else colour
                sa = ca * cover
                out_a = sa + a * (1 - sa)
                if out_a > 0:
                    r = (cr * sa + r * a * (1 - sa)) / out_a
                    g = (cg * sa + g * a * (1 - sa)) / out_a
                    b = (cb * sa + b * a * (1 - sa)) / out_a
                a = out_a
            row += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))
        rows.append(bytes(row))
    return rows


def png(width, height, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rgb(hex_colour, alpha=1.0):
    v = int(hex_colour.lstrip("#"), 16)
    return ((v >> 16 & 255) / 255, (v >> 8 & 255) / 255, (v & 255) / 255, alpha)


def vertical(top, bottom):
    return lambda x, y: tuple(t + (b - t) * y for t, b in zip(top, bottom))


# ---------------------------------------------------------------------------
# Icons (white, 128 x 128)

STROKE = 0.11


def gear():
    teeth = [box(0.5, 0.5, 0.075, 0.40, 0.03, angle=i * math.pi / 4) for i in range(4)]
    return minus(union(circle(0.5, 0.5, 0.30), *teeth), circle(0.5, 0.5, 0.13))


def paw_shape(cx=0.5, cy=0.5, k=1.0):
    return union(ellipse(cx, cy + 0.14 * k, 0.2 * k, 0.16 * k),
                 circle(cx - 0.25 * k, cy - 0.06 * k, 0.085 * k), circle(cx - 0.09 * k, cy - 0.2 * k, 0.09 * k),
                 circle(cx + 0.09 * k, cy - 0.2 * k, 0.09 * k), circle(cx + 0.25 * k, cy - 0.06 * k, 0.085 * k))


def speaker():
    return polygon([(0.14, 0.38), (0.3, 0.38), (0.5, 0.2), (0.5, 0.8), (0.3, 0.62), (0.14, 0.62)], 0.03)


def lock_shape():
    body = box(0.5, 0.64, 0.27, 0.21, 0.06)
    shackle = union(arc(0.5, 0.38, 0.16, STROKE, math.pi, 2 * math.pi),
                    segment(0.34, 0.38, 0.34, 0.5, STROKE), segment(0.66, 0.38, 0.66, 0.5, STROKE))
    hole = union(circle(0.5, 0.6, 0.055), box(0.5, 0.7, 0.025, 0.07, 0.02))
    return minus(union(body, shackle), hole)


def chevron(direction):
    pts = {"left": [(0.62, 0.22), (0.34, 0.5), (0.62, 0.78)],
           "right": [(0.38, 0.22), (0.66, 0.5), (0.38, 0.78)],
           "up": [(0.22, 0.62), (0.5, 0.34), (0.78, 0.62)],
           "down": [(0.22, 0.38), (0.5, 0.66), (0.78, 0.38)]}[direction]
    return polyline(pts, 0.13)


GOLD, GOLD_DARK, GOLD_LIGHT = rgb("#f6c33b"), rgb("#c98a12"), rgb("#fde58a")

ICONS = {
    "pause": [(WHITE, union(box(0.36, 0.5, 0.08, 0.28, 0.04), box(0.64, 0.5, 0.08, 0.28, 0.04)))],
    "back": [(WHITE, union(polyline([(0.46, 0.24), (0.2, 0.5), (0.46, 0.76)], 0.12),
                           segment(0.22, 0.5, 0.8, 0.5, 0.12)))],
    "settings": [(WHITE, gear())],
    "music": [(WHITE, union(ellipse(0.3, 0.74, 0.12, 0.09), ellipse(0.7, 0.66, 0.12, 0.09),
                            segment(0.4, 0.72, 0.4, 0.26, 0.07), segment(0.8, 0.64, 0.8, 0.18, 0.07),
                            polygon([(0.365, 0.2), (0.835, 0.1), (0.835, 0.24), (0.365, 0.34)])))],
    "sound": [(WHITE, union(speaker(), arc(0.5, 0.5, 0.17, 0.08, -0.9, 0.9), arc(0.5, 0.5, 0.32, 0.08, -0.9, 0.9)))],
    "lock": [(WHITE, lock_shape())],
    "share": [(WHITE, union(circle(0.72, 0.25, 0.12), circle(0.28, 0.5, 0.12), circle(0.72, 0.75, 0.12),
                            segment(0.28, 0.5, 0.72, 0.25, 0.07), segment(0.28, 0.5, 0.72, 0.75, 0.07)))],
    "zoom": [(WHITE, union(ring(0.42, 0.42, 0.24, 0.09), segment(0.6, 0.6, 0.82, 0.82, 0.13),
                           segment(0.3, 0.42, 0.54, 0.42, 0.07), segment(0.42, 0.3, 0.42, 0.54, 0.07)))],
    "paw": [(WHITE, paw_shape())],
    "arrow_left": [(WHITE, chevron("left"))],
    "arrow_right": [(WHITE, chevron("right"))],
    "arrow_up": [(WHITE, chevron("up"))],
    "arrow_down": [(WHITE, chevron("down"))],
    "close": [(WHITE, union(segment(0.27, 0.27, 0.73, 0.73, 0.12), segment(0.73, 0.27, 0.27, 0.73, 0.12)))],
    "play": [(WHITE, polygon([(0.34, 0.22), (0.8, 0.5), (0.34, 0.78)], 0.04))],
    "check": [(WHITE, polyline([(0.22, 0.52), (0.42, 0.72), (0.8, 0.3)], 0.13))],
    "star": [(GOLD_DARK, polygon(star_points(0.5, 0.53, 0.46, 0.2), 0.02)),
             (vertical(GOLD_LIGHT, GOLD), polygon(star_points(0.5, 0.53, 0.38, 0.165), 0.01))],
    "coin": [(GOLD_DARK, circle(0.5, 0.5, 0.46)), (vertical(GOLD_LIGHT, GOLD), circle(0.5, 0.5, 0.38)),
             (GOLD_DARK, paw_shape(0.5, 0.53, 0.62))],
}
ICON_SIZE = 128

# ---------------------------------------------------------------------------
# Pictures: key art of the studio's other games (cross-promotion tiles) and
# the test ads' pictures.


def hills(colour, base, amp, freq, phase):
    return colour, lambda x, y: (base + amp * math.sin(x * freq + phase)) - y


def dog_days():
    sky = vertical(rgb("#ffb36b"), rgb("#ffe2a8"))
    brown, dark = rgb("#a0612e"), rgb("#5b3414")
    dog = union(ellipse(0.5, 0.6, 0.2, 0.11), circle(0.72, 0.45, 0.1), ellipse(0.8, 0.5, 0.07, 0.045),
                box(0.38, 0.74, 0.03, 0.09, 0.02), box(0.62, 0.74, 0.03, 0.09, 0.02),
                segment(0.3, 0.55, 0.2, 0.4, 0.045))
    return [(rgb("#fff4c9"), circle(0.25, 0.25, 0.12)),
            hills(rgb("#7fbf5a"), 0.74, 0.03, 7, 0.5), (brown, dog),
            (dark, ellipse(0.69, 0.4, 0.035, 0.07)), (dark, circle(0.74, 0.43, 0.015)),
            (dark, circle(0.86, 0.49, 0.022)), (rgb("#4f9c3a"), lambda x, y: 0.86 - y)], sky


def city_birds():
    sky = vertical(rgb("#7cc3f0"), rgb("#d7f0ff"))
    towers = union(box(0.15, 0.8, 0.09, 0.32), box(0.37, 0.85, 0.1, 0.22), box(0.62, 0.78, 0.08, 0.34),
                   box(0.85, 0.86, 0.1, 0.2))
    bird = union(ellipse(0.5, 0.4, 0.13, 0.085), circle(0.62, 0.33, 0.065),
                 polygon([(0.4, 0.38), (0.54, 0.36), (0.36, 0.18)]))
    return [(rgb("#5a7fa3"), towers), (rgb("#3b5a7c"), box(0.5, 0.97, 0.5, 0.05)),
            (rgb("#f2f2f2"), bird), (rgb("#f5a623"), polygon([(0.68, 0.31), (0.77, 0.34), (0.68, 0.36)])),
            (rgb("#222222"), circle(0.63, 0.32, 0.013))], sky


def garden_mice():
    sky = vertical(rgb("#b6e3a0"), rgb("#e9f7cf"))
    grey, pink = rgb("#9a9aa6"), rgb("#f3a1b4")
    mouse = union(ellipse(0.48, 0.64, 0.19, 0.12), ellipse(0.68, 0.58, 0.1, 0.075))
    return [(rgb("#e8604c"), circle(0.2, 0.3, 0.09)), (rgb("#ffd54a"), circle(0.2, 0.3, 0.035)),
            (rgb("#e8604c"), circle(0.82, 0.22, 0.07)), (rgb("#ffd54a"), circle(0.82, 0.22, 0.027)),
            (rgb("#5aa347"), lambda x, y: 0.8 - y), (grey, mouse),
            (grey, circle(0.64, 0.47, 0.06)), (pink, circle(0.64, 0.47, 0.035)),
            (pink, arc(0.22, 0.66, 0.1, 0.022, 0.3, 2.6)), (rgb("#222222"), circle(0.72, 0.56, 0.013)),
            (pink, circle(0.78, 0.6, 0.017))], sky


def ad_picture():
    """The test ads' picture: a tin of fish on a plate."""
    sky = vertical(rgb("#6ad1c9"), rgb("#2f8fb0"))
    return [(rgb("#ffffff", 0.25), circle(0.5, 0.56, 0.4)),
            (rgb("#e9eef2"), ellipse(0.5, 0.78, 0.36, 0.08)),
            (rgb("#c7d2da"), box(0.5, 0.55, 0.22, 0.2, 0.03)),
            (rgb("#e85d4a"), box(0.5, 0.56, 0.22, 0.12)),
            (rgb("#f6f6f6"), polygon([(0.36, 0.56), (0.5, 0.5), (0.6, 0.56), (0.5, 0.62)])),
            (rgb("#f6f6f6"), polygon([(0.6, 0.56), (0.66, 0.51), (0.66, 0.61)])),
            (rgb("#9aa8b2"), ellipse(0.5, 0.35, 0.22, 0.04))], sky


def backdrop():
    """The menus' backdrop: a warm evening gradient with a few faint paw prints."""
    sky = vertical(rgb("#ffe8c2"), rgb("#ffc489"))
    prints = [(0.1, 0.2, 0.12, 0.3), (0.24, 0.7, 0.1, -0.4), (0.42, 0.32, 0.08, 0.2), (0.6, 0.8, 0.11, 0.5),
              (0.76, 0.28, 0.09, -0.2), (0.92, 0.66, 0.12, 0.1)]
    layers = []
    for cx, cy, k, _turn in prints:
        layers.append((rgb("#ffffff", 0.22), lambda x, y, cx=cx, cy=cy, k=k: paw_shape(cx, cy, k)(x, y * 0.5625 + cy * 0.4375)))
    return layers, sky


def switch(on):
    """An on/off switch, 220 x 112: the grey track with the knob on the left, or the green one with it on the
    right. Shapes are in the unit square stretched to the picture, so x runs twice as far as y."""
    track = rgb("#4fb85c") if on else rgb("#a19da6")
    kx = 0.745 if on else 0.255

    def squash(shape):
        return lambda x, y: shape(x, y * 0.509)  # 112 / 220: circles stay round

    pill = union(circle(0.255, 0.2545, 0.245), circle(0.745, 0.2545, 0.245), box(0.5, 0.2545, 0.245, 0.245))
    return [(rgb("#000000", 0.12), squash(lambda x, y: pill(x, y - 0.006))), (track, squash(pill)),
            (rgb("#ffffff"), squash(circle(kx, 0.2545, 0.205)))], None


PICTURES = {
    UI / "switch_on.png": (220, 112, lambda: switch(True)),
    UI / "switch_off.png": (220, 112, lambda: switch(False)),
    UI / "backdrop.png": (256, 144, backdrop),
    PROMO / "dog_days.png": (256, 256, dog_days),
    PROMO / "city_birds.png": (256, 256, city_birds),
    PROMO / "garden_mice.png": (256, 256, garden_mice),
    UI / "ad_picture.png": (256, 256, ad_picture),
}


def outputs():
    for name, layers in ICONS.items():
        yield UI / f"{name}.png", lambda layers=layers: png(ICON_SIZE, ICON_SIZE, render(ICON_SIZE, ICON_SIZE, layers))
    for path, (w, h, make) in PICTURES.items():
        def draw(w=w, h=h, make=make):
            layers, sky = make()
            return png(w, h, render(w, h, layers, sky))
        yield path, draw


def main():
    check = "--check" in sys.argv[1:]
    unknown = [a for a in sys.argv[1:] if a != "--check"]
    if unknown:
        raise SystemExit(f"make_icons.py: unknown argument {unknown[0]} (expected --check or nothing)")
    differ = []
    for path, draw in outputs():
        data = draw()
        if check:
            if not path.is_file() or path.read_bytes() != data:
                differ.append(path.relative_to(ROOT))
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
            print(f"wrote {path.relative_to(ROOT)}")
    if check:
        for p in differ:
            print(f"{p}: differs from what tools/icons/make_icons.py draws (run it again and commit)")
        if differ:
            sys.exit(1)
        print("icons: every picture is as drawn")


if __name__ == "__main__":
    main()
