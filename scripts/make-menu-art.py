#!/usr/bin/env python3
"""Draws the menu's pictures: a card per level into assets/textures/levels/, a portrait per
playable character into assets/textures/characters/, and the badge of entries a video unlocks
into assets/textures/ui/ad_lock.png.

    python3 scripts/make-menu-art.py      # from anywhere; deterministic output

Only the standard library. Shapes are signed distances painted into a float canvas, each only
over its own bounding box (the whole run stays in seconds), with a one-pixel soft edge. The look
follows the UI sprites: flat shading, soft gradients, dark blue-grey with the warm accent, light
from the upper left on everything.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from uikit import ROOT, TEXTURES, ACCENT, ACCENT_DARK, PANEL, mix, save_png, rounded_distance  # noqa: E402

LEVELS = os.path.join(ROOT, "assets", "textures", "levels")
CHARACTERS = os.path.join(ROOT, "assets", "textures", "characters")

# Light comes from the upper left: faces turned that way are lit, the others fall off.
LIGHT = (-0.6, -0.8)


# ---- canvas and shapes ---------------------------------------------------------------------

class Shape:
    """A signed distance (negative inside, in pixels) and the box outside which it is empty."""

    def __init__(self, dist, bbox):
        self.dist = dist
        self.bbox = bbox

    def __or__(self, other):
        a, b = self.dist, other.dist
        return Shape(lambda x, y: min(a(x, y), b(x, y)), union_box(self.bbox, other.bbox))

    def __and__(self, other):
        a, b = self.dist, other.dist
        return Shape(lambda x, y: max(a(x, y), b(x, y)), intersect_box(self.bbox, other.bbox))

    def __sub__(self, other):
        a, b = self.dist, other.dist
        return Shape(lambda x, y: max(a(x, y), -b(x, y)), self.bbox)


def union_box(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def intersect_box(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def disc(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    # Scaled-circle distance: close enough to exact for the soft edge at these proportions.
    k = min(rx, ry)
    return Shape(lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * k,
                 (cx - rx, cy - ry, cx + rx, cy + ry))


def rrect(x0, y0, x1, y1, r=0.0):
    w, h = x1 - x0, y1 - y0
    return Shape(lambda x, y: rounded_distance(x - x0, y - y0, w, h, r), (x0, y0, x1, y1))


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def dist(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r
    return Shape(dist, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))


def poly(pts):
    """Exact signed distance to a simple polygon."""
    n = len(pts)

    def dist(x, y):
        d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
        s = 1.0
        j = n - 1
        for i in range(n):
            xi, yi = pts[i]
            xj, yj = pts[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            ll = ex * ex + ey * ey or 1e-9
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
            bx, by = wx - ex * t, wy - ey * t
            d = min(d, bx * bx + by * by)
            c1, c2, c3 = y >= yi, y < yj, ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                s = -s
            j = i
        return s * math.sqrt(d)
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return Shape(dist, (min(xs), min(ys), max(xs), max(ys)))


def below(height, x0, x1, y1):
    """Everything under the curve y = height(x) (y grows downwards) between x0 and x1."""
    top = min(height(x0 + (x1 - x0) * i / 64) for i in range(65)) - 2
    return Shape(lambda x, y: height(x) - y, (x0, top, x1, y1))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def fill(self, shape, colour, alpha=1.0, soft=1.0):
        """colour: (r, g, b) 0..255 or a function (x, y) -> (r, g, b)."""
        x0, y0, x1, y1 = shape.bbox
        x0, y0 = max(0, int(x0 - soft - 1)), max(0, int(y0 - soft - 1))
        x1, y1 = min(self.w, int(x1 + soft + 2)), min(self.h, int(y1 + soft + 2))
        dist, flat = shape.dist, not callable(colour)
        for y in range(y0, y1):
            cy = y + 0.5
            row = y * self.w
            for x in range(x0, x1):
                cx = x + 0.5
                c = 0.5 - dist(cx, cy) / soft
                if c <= 0:
                    continue
                a = alpha * (c if c < 1 else 1.0)
                self.blend(row + x, colour if flat else colour(cx, cy), a)

    def blend(self, i, rgb, a):
        p = self.px[i]
        out = a + p[3] * (1 - a)
        if out <= 0:
            return
        k = p[3] * (1 - a)
        p[0] = (rgb[0] * a + p[0] * k) / out
        p[1] = (rgb[1] * a + p[1] * k) / out
        p[2] = (rgb[2] * a + p[2] * k) / out
        p[3] = out

    def glow(self, cx, cy, r, rgb, strength):
        """A soft light: a radial falloff of rgb blended over what is there."""
        for y in range(max(0, int(cy - r)), min(self.h, int(cy + r) + 1)):
            for x in range(max(0, int(cx - r)), min(self.w, int(cx + r) + 1)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / r
                if d < 1:
                    self.blend(y * self.w + x, rgb, strength * (1 - d) ** 2)

    def mask(self, shape):
        """Keeps only what lies inside shape (the rounded card's corners)."""
        for y in range(self.h):
            for x in range(self.w):
                c = 0.5 - shape.dist(x + 0.5, y + 0.5)
                if c < 1:
                    self.px[y * self.w + x][3] *= max(0.0, c)

    def save(self, path):
        out = [tuple(int(round(max(0.0, min(255.0, v)))) for v in p[:3]) + (int(round(p[3] * 255)),)
               for p in self.px]
        save_png(path, self.w, self.h, out)


def vertical(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, max(0.0, min(1.0, (y - y0) / (y1 - y0))))


def lit(base, bbox, amount=0.22):
    """Flat colour with a soft fall of light across the box from the upper left."""
    x0, y0, x1, y1 = bbox
    w, h = max(1.0, x1 - x0), max(1.0, y1 - y0)

    def paint(x, y):
        t = ((x - x0) / w * -LIGHT[0] + (y - y0) / h * -LIGHT[1]) / (-LIGHT[0] - LIGHT[1])
        return shade(base, amount * (1 - 2 * t))
    return paint


def shade(rgb, k):
    """k > 0 lightens towards white, k < 0 darkens."""
    if k >= 0:
        return mix(rgb, (255, 255, 255), k)
    return tuple(v * (1 + k) for v in rgb)


# ---- isometric blocks ----------------------------------------------------------------------

class Iso:
    """World x to the lower right, y to the lower left, z up; the viewer looks from +x +y."""

    def __init__(self, ox, oy, scale):
        self.ox, self.oy, self.s = ox, oy, scale

    def __call__(self, x, y, z=0.0):
        return (self.ox + (x - y) * self.s * 0.866, self.oy + (x + y) * self.s * 0.5 - z * self.s)

    def block(self, cv, x0, y0, z0, x1, y1, z1, rgb, alpha=1.0):
        """A box: its top, the face towards +y (lower left, lit) and towards +x (lower right, shaded)."""
        p = self
        cv.fill(poly([p(x0, y1, z0), p(x1, y1, z0), p(x1, y1, z1), p(x0, y1, z1)]), shade(rgb, -0.12), alpha)
        cv.fill(poly([p(x1, y0, z0), p(x1, y1, z0), p(x1, y1, z1), p(x1, y0, z1)]), shade(rgb, -0.38), alpha)
        cv.fill(poly([p(x0, y0, z1), p(x1, y0, z1), p(x1, y1, z1), p(x0, y1, z1)]), shade(rgb, 0.12), alpha)

    def quad(self, cv, pts, rgb, alpha=1.0):
        cv.fill(poly([self(*q) for q in pts]), rgb, alpha)


# ---- level cards ---------------------------------------------------------------------------

def hills(base, waves):
    return lambda x: base + sum(a * math.sin(x * f + ph) for a, f, ph in waves)


def battle_royale(w=320, h=180):
    cv = Canvas(w, h)
    horizon = 112
    sky = vertical((34, 38, 74), (232, 128, 68), 0, horizon)
    cv.fill(rrect(0, 0, w, horizon + 4), lambda x, y: mix(sky(x, y), (255, 190, 110), 0.5 * max(0, 1 - math.hypot(
        (x - 232) / 110, (y - horizon) / 60))))
    cv.glow(232, horizon - 6, 70, (255, 200, 120), 0.55)
    cv.fill(disc(232, horizon - 8, 13), (255, 218, 150))
    # A few high clouds catching the last light.
    for cx, cy, rx in ((70, 40, 38), (150, 58, 30), (268, 30, 26)):
        cv.fill(ellipse(cx, cy, rx, 4.5), (206, 120, 104), 0.55)
    # The sea on the right, with the sun's path on it.
    sea = vertical((150, 96, 92), (44, 52, 84), horizon, h)
    cv.fill(rrect(150, horizon, w, h), sea)
    for i in range(6):
        y = horizon + 4 + i * 5
        cv.fill(rrect(232 - 16 + i * 2, y, 232 + 16 - i * 2, y + 1.4, 0.7), (255, 206, 140), 0.6 - i * 0.08)
    # The far ridge and the town on it.
    far = hills(horizon - 4, ((5, 0.021, 0.3), (2.5, 0.07, 1.1)))
    cv.fill(below(lambda x: far(x) + max(0, x - 165) * 0.45, 0, 230, h), (88, 66, 96))
    for i, (x, bw, bh) in enumerate(((94, 8, 12), (103, 6, 18), (110, 9, 10), (120, 7, 15), (128, 10, 9),
                                      (139, 6, 22), (146, 8, 11), (155, 7, 13))):
        base = far(x + bw / 2) + 2
        cv.fill(rrect(x, base - bh, x + bw, base), (70, 52, 82))
        if i % 2 == 0:
            cv.fill(rrect(x + 2, base - bh + 3, x + 3.4, base - bh + 4.4), (255, 198, 120), 0.9)
    # Rolling hills, nearer is darker and cooler; the coast line bends to the sea.
    mid = hills(130, ((7, 0.018, 2.0), (3, 0.05, 0.4)))
    coast = lambda x: mid(x) + max(0, x - 190) ** 1.3 * 0.3  # noqa: E731
    cv.fill(below(lambda x: coast(x) - 3.5 * min(1, max(0, x - 182) / 30), 182, w, h), (222, 164, 118), 0.75)
    cv.fill(below(coast, 0, w, h), lambda x, y: mix((82, 70, 86), (58, 56, 78), (y - 120) / 60))
    near = hills(152, ((9, 0.014, 4.0), (4, 0.041, 1.0)))
    cv.fill(below(lambda x: near(x) + max(0, x - 230) * 0.7, 0, w, h), lambda x, y: mix((52, 54, 72), (30, 34, 48),
                                                                                        (y - 140) / 40))
    # A couple of pines on the nearest hill for scale.
    for x, s in ((36, 1.0), (48, 0.75), (180, 0.85)):
        base = near(x) + 2
        cv.fill(poly([(x, base - 22 * s), (x + 7 * s, base), (x - 7 * s, base)]), (26, 30, 42))
    # The plane, high on the left, trailing its contrail back across the sky.
    px, py = 118, 30
    cv.fill(capsule(px - 92, py + 23, px - 6, py + 1.5, 1.6), (255, 226, 200), 0.45)
    cv.fill(capsule(px - 92, py + 23, px - 6, py + 1.5, 0.6), (255, 240, 222), 0.6)
    plane = (capsule(px - 9, py + 2.2, px + 11, py - 2.6, 2.2)
             | poly([(px - 2, py - 0.2), (px + 3, py - 1.4), (px - 1, py + 9), (px - 5, py + 9)])
             | poly([(px - 1, py - 0.5), (px + 3, py - 1.3), (px + 5, py - 8), (px + 2, py - 8)])
             | poly([(px - 8, py + 2.8), (px - 5, py + 1.8), (px - 9, py - 4), (px - 11, py - 4)]))
    cv.fill(plane, (30, 28, 46))
    vignette(cv)
    return cv


def vignette(cv, strength=0.28):
    """Darkens the corners a little so the card's edge holds at small sizes."""
    w, h = cv.w, cv.h
    for y in range(h):
        v = (y / h - 0.5) * 2
        for x in range(w):
            u = (x / w - 0.5) * 2
            k = 1 - strength * (u * u + v * v) * 0.5
            p = cv.px[y * w + x]
            p[0] *= k
            p[1] *= k
            p[2] *= k


def team_deathmatch(w=320, h=180):
    cv = Canvas(w, h)
    cv.fill(rrect(0, 0, w, h), vertical((28, 34, 50), (16, 19, 28), 0, h))
    iso = Iso(160, 22, 11.0)
    n = 12
    blue, red = (74, 140, 230), ACCENT
    cv.glow(*iso(1.5, 1.5, 1), 110, blue, 0.4)
    cv.glow(*iso(n - 1.5, n - 1.5, 1), 110, shade(red, -0.2), 0.35)
    # The arena floor with its low rim wall.
    iso.block(cv, -0.6, -0.6, -0.6, n + 0.6, n + 0.6, 0, (62, 72, 92))
    iso.quad(cv, [(0, 0, 0), (n, 0, 0), (n, n, 0), (0, n, 0)], (78, 88, 110))
    for i in range(1, n):
        iso.quad(cv, [(i - 0.03, 0, 0), (i + 0.03, 0, 0), (i + 0.03, n, 0), (i - 0.03, n, 0)], (92, 102, 126))
        iso.quad(cv, [(0, i - 0.03, 0), (n, i - 0.03, 0), (n, i + 0.03, 0), (0, i + 0.03, 0)], (92, 102, 126))
    # Bases: a pad, a bunker and a flag for each side, facing each other across the diagonal.
    iso.quad(cv, [(0, 0, 0), (4, 0, 0), (4, 4, 0), (0, 4, 0)], shade(blue, -0.45))
    iso.quad(cv, [(n - 4, n - 4, 0), (n, n - 4, 0), (n, n, 0), (n - 4, n, 0)], shade(red, -0.4))
    iso.block(cv, 0.4, 0.4, 0, 2.6, 2.6, 1.6, blue)
    iso.block(cv, 0.4, 0.4, 1.6, 2.6, 1.2, 2.0, shade(blue, 0.15))
    flag(cv, iso, 3.2, 1.0, blue)
    # Cover between them.
    for b in ((5.0, 2.0, 6.4, 3.0, 1.0), (2.0, 5.4, 3.0, 6.8, 1.0), (5.4, 5.4, 6.6, 6.6, 1.4),
              (9.0, 5.2, 10.0, 6.6, 1.0), (5.2, 9.0, 6.6, 10.0, 1.0)):
        iso.block(cv, b[0], b[1], 0, b[2], b[3], b[4], (118, 126, 146))
    flag(cv, iso, n - 3.2, n - 1.0, red)
    iso.block(cv, n - 2.6, n - 2.6, 0, n - 0.4, n - 0.4, 1.6, red)
    iso.block(cv, n - 2.6, n - 1.2, 1.6, n - 0.4, n - 0.4, 2.0, shade(red, 0.15))
    vignette(cv)
    return cv


def flag(cv, iso, x, y, rgb):
    bx, by = iso(x, y, 0)
    tx, ty = iso(x, y, 3.6)
    cv.fill(capsule(bx, by, tx, ty, 0.8), (210, 214, 224))
    cv.fill(poly([(tx, ty), (tx + 16, ty + 4), (tx, ty + 9)]), rgb)


def sandbox(w=320, h=180):
    cv = Canvas(w, h)
    horizon = 96
    cv.fill(rrect(0, 0, w, horizon + 4), vertical((60, 92, 140), (200, 176, 140), 0, horizon))
    cv.glow(70, 40, 60, (255, 236, 190), 0.35)
    for cx, cy, rx in ((230, 34, 34), (262, 40, 22), (110, 56, 26)):
        cv.fill(ellipse(cx, cy, rx, 6), (236, 228, 220), 0.5)
    far = hills(horizon, ((4, 0.03, 0.5), (2, 0.09, 2.0)))
    cv.fill(below(far, 0, w, h), (96, 122, 104))
    # A distant tree line.
    for i in range(26):
        x = 6 + i * 12.3 + 3 * math.sin(i * 1.7)
        r = 5 + 2 * math.sin(i * 2.3)
        cv.fill(disc(x, far(x) - r * 0.6, r), (74, 100, 88))
    meadow = hills(112, ((3, 0.02, 1.0), (1.5, 0.06, 0.2)))
    cv.fill(below(meadow, 0, w, h), vertical((122, 156, 90), (72, 104, 66), 108, h))
    # The hut: plank walls, a roof, a door.
    hx, hy = 196, 128
    cv.fill(rrect(hx, hy, hx + 58, hy + 28), lit((150, 104, 70), (hx, hy, hx + 58, hy + 28)))
    for i in range(1, 5):
        cv.fill(rrect(hx, hy + i * 5.6 - 0.5, hx + 58, hy + i * 5.6 + 0.5), (118, 80, 54))
    roof = (hx, hy - 22, hx + 58, hy)
    cv.fill(poly([(hx - 7, hy + 1), (hx + 29, hy - 22), (hx + 65, hy + 1)]), lit((176, 80, 52), roof))
    cv.fill(rrect(hx + 23, hy + 10, hx + 35, hy + 28, 1.5), (74, 50, 36))
    cv.fill(rrect(hx + 42, hy + 8, hx + 52, hy + 16, 1), (255, 214, 140))
    # Trees: trunk and a two-tone canopy, lit on the left.
    for x, base, s in ((40, 150, 1.2), (76, 136, 0.9), (288, 150, 1.1), (150, 124, 0.7)):
        cv.fill(rrect(x - 2.5 * s, base - 22 * s, x + 2.5 * s, base), (90, 64, 46))
        cv.fill(disc(x, base - 30 * s, 16 * s) | disc(x - 9 * s, base - 22 * s, 11 * s)
                | disc(x + 9 * s, base - 22 * s, 11 * s), (52, 96, 64))
        cv.fill(disc(x - 4 * s, base - 33 * s, 11 * s), (78, 128, 78))
    # The campfire: stones, crossed logs, flame, and its glow on the grass.
    fx, fy = 130, 160
    cv.glow(fx, fy - 8, 56, (255, 170, 80), 0.55)
    for i in range(7):
        a = math.pi * (0.05 + i / 6 * 0.9)
        cv.fill(ellipse(fx - math.cos(a) * 18, fy + 3 - math.sin(a) * 4, 5, 3.2), (120, 118, 120))
    cv.fill(capsule(fx - 15, fy + 4, fx + 13, fy - 3, 2.8), (110, 72, 48))
    cv.fill(capsule(fx + 15, fy + 4, fx - 13, fy - 3, 2.8), (96, 62, 42))
    cv.fill(flame(fx, fy - 2, 9, 26), ACCENT)
    cv.fill(flame(fx + 1, fy - 1, 5, 15), (255, 226, 130))
    vignette(cv)
    return cv


def flame(x, base, r, height):
    """A drop: a round bottom drawn up to a point."""
    tip = poly([(x - r * 0.98, base - r * 1.2), (x, base - height), (x + r * 0.98, base - r * 1.2)])
    return disc(x, base - r, r) | tip


def test_level(w=320, h=180):
    cv = Canvas(w, h)
    cv.fill(rrect(0, 0, w, h), vertical((52, 58, 70), (30, 34, 42), 0, h))
    iso = Iso(150, 40, 9.2)
    n = 14
    iso.block(cv, 0, 0, -0.5, n, n, 0, (150, 154, 162))
    for i in range(0, n + 1):
        t = 0.04 if i % 2 else 0.07
        iso.quad(cv, [(i - t, 0, 0), (i + t, 0, 0), (i + t, n, 0), (i - t, n, 0)], (118, 122, 132))
        iso.quad(cv, [(0, i - t, 0), (n, i - t, 0), (n, i + t, 0), (0, i + t, 0)], (118, 122, 132))
    # A tall wall at the back with a ladder up it.
    wall = (210, 212, 218)
    iso.block(cv, 1, 1, 0, 3, 7, 4, wall)
    lx = 3.02
    for yy in (3.2, 4.8):
        iso.quad(cv, [(lx, yy - 0.1, 0), (lx, yy + 0.1, 0), (lx, yy + 0.1, 4.4), (lx, yy - 0.1, 4.4)], ACCENT_DARK)
    for k in range(1, 9):
        z = k * 0.5
        iso.quad(cv, [(lx, 3.2, z - 0.07), (lx, 4.8, z - 0.07), (lx, 4.8, z + 0.07), (lx, 3.2, z + 0.07)], ACCENT)
    # Steps climbing towards the viewer's right.
    for k in range(4):
        iso.block(cv, 6 + k * 1.2, 1, 0, 7.2 + k * 1.2, 4, 0.6 * (4 - k), (186, 190, 198))
    # A slope: a wedge rising away from the lower left.
    x0, x1, y0, y1, top = 5, 10, 7, 12, 2.4
    iso.quad(cv, [(x1, y0, 0), (x1, y1, 0), (x1, y1, 0), (x1, y0, top)], shade((186, 190, 198), -0.38))
    iso.quad(cv, [(x0, y0, top), (x1, y0, top), (x1, y1, 0), (x0, y1, 0)], shade((186, 190, 198), 0.02))
    # The moving platform, hovering, with its shadow.
    iso.quad(cv, [(10.5, 9, 0), (13, 9, 0), (13, 11.5, 0), (10.5, 11.5, 0)], (120, 124, 134), 0.8)
    iso.block(cv, 10.5, 9, 1.6, 13, 11.5, 2.0, (92, 160, 220))
    vignette(cv)
    return cv


# ---- character portraits -------------------------------------------------------------------

def portrait(colour, card_colour, gear, w=160, h=200):
    """A head-and-shoulders figure on a rounded card; gear(cv, head) adds what tells them apart."""
    cv = Canvas(w, h)
    card = rrect(0, 0, w, h, 18)
    cv.fill(card, vertical(shade(card_colour, -0.55), shade(card_colour, -0.8), 0, h))
    cv.glow(w * 0.3, h * 0.28, 110, shade(card_colour, -0.1), 0.45)
    cx, head_y, head_r = w / 2, 86, 27
    body = colour
    def shoulders_at(x, dy=0.0):
        return (rrect(x - 62, 150 + dy, x + 62, h + 30 + dy, 34)
                | poly([(x - 22, 120 + dy), (x + 22, 120 + dy), (x + 44, 156 + dy), (x - 44, 156 + dy)]))
    shoulders = shoulders_at(cx)
    cv.fill(shoulders, lit(body, (cx - 62, 130, cx + 62, h)))
    cv.fill(rrect(cx - 11, head_y + 12, cx + 11, 136, 6), (150, 112, 92))
    cv.fill(poly([(cx - 16, 142), (cx, 162), (cx + 16, 142), (cx + 8, 136), (cx - 8, 136)]), shade(body, -0.35))
    head = ellipse(cx, head_y, head_r * 0.86, head_r)
    cv.fill(head, lit((214, 170, 138), (cx - head_r, head_y - head_r, cx + head_r, head_y + head_r), 0.16))
    # The far cheek in shadow, the same light as everything else.
    cv.fill(head & disc(cx + head_r * 1.2, head_y + 6, head_r * 1.05), (150, 112, 92), 0.55)
    # A rim of light on the lit side of the head and shoulders.
    cv.fill(head - ellipse(cx + 2.2, head_y + 1.6, head_r * 0.86, head_r), (255, 236, 214), 0.45)
    cv.fill(shoulders - (shoulders_at(cx + 2.5, 2.5)), shade(body, 0.5), 0.5)
    gear(cv, cx, head_y, head_r, body)
    # Rim: a thin light edge on the card.
    cv.fill(card - rrect(1.5, 1.5, w - 1.5, h - 1.5, 16.5), (255, 255, 255), 0.18)
    cv.mask(card)
    return cv


def ranger_gear(cv, cx, hy, r, body):
    hat = (112, 82, 52)
    cv.fill(ellipse(cx, hy - r * 0.55, r * 1.75, r * 0.3), lit(shade(hat, -0.1), (cx - 2 * r, hy - r, cx + 2 * r, hy)))
    crown = poly([(cx - r * 0.72, hy - r * 0.55), (cx - r * 0.6, hy - r * 1.45), (cx, hy - r * 1.3),
                  (cx + r * 0.6, hy - r * 1.45), (cx + r * 0.72, hy - r * 0.55)])
    cv.fill(crown, lit(hat, (cx - r, hy - 1.5 * r, cx + r, hy - 0.5 * r)))
    cv.fill(rrect(cx - r * 0.72, hy - r * 0.82, cx + r * 0.72, hy - r * 0.62), (60, 44, 30))
    # A neckerchief knotted at the throat.
    cv.fill(poly([(cx - 20, 138), (cx + 20, 138), (cx, 164)]), lit((184, 84, 52), (cx - 20, 138, cx + 20, 164)))


def medic_gear(cv, cx, hy, r, body):
    red = (214, 58, 58)
    cap = ellipse(cx, hy - r * 0.45, r * 0.96, r * 0.82) & rrect(cx - r, hy - r * 1.4, cx + r, hy - r * 0.35)
    cv.fill(cap, lit(red, (cx - r, hy - 1.3 * r, cx + r, hy - 0.35 * r)))
    cv.fill(rrect(cx - r * 0.98, hy - r * 0.48, cx + r * 0.98, hy - r * 0.3, 2), shade(red, -0.3))
    s = r * 0.17
    cy = hy - r * 0.86
    cv.fill(rrect(cx - s, cy - s * 3, cx + s, cy + s * 3, 1) | rrect(cx - s * 3, cy - s, cx + s * 3, cy + s, 1),
            (255, 255, 255))
    # The same cross on the chest, smaller.
    bx, by, s = cx + 30, 172, 3.4
    cv.fill(disc(bx, by, 11), (246, 246, 246))
    cv.fill(rrect(bx - s, by - 3 * s, bx + s, by + 3 * s, 1) | rrect(bx - 3 * s, by - s, bx + 3 * s, by + s, 1), red)


def engineer_gear(cv, cx, hy, r, body):
    yellow = (246, 196, 40)
    dome = ellipse(cx, hy - r * 0.42, r * 1.02, r * 1.0) & rrect(cx - 2 * r, hy - 2 * r, cx + 2 * r, hy - r * 0.42)
    cv.fill(dome, lit(yellow, (cx - r, hy - 1.4 * r, cx + r, hy - 0.4 * r), 0.28))
    cv.fill(rrect(cx - r * 1.32, hy - r * 0.5, cx + r * 1.32, hy - r * 0.3, 3), shade(yellow, -0.2))
    cv.fill(rrect(cx - r * 0.14, hy - r * 1.42, cx + r * 0.14, hy - r * 0.5, 2), shade(yellow, 0.3))
    # Overall straps over the shoulders.
    for side in (-1, 1):
        cv.fill(capsule(cx + side * 30, 152, cx + side * 24, 200, 5), shade(body, -0.3))
        cv.fill(disc(cx + side * 25, 182, 3), (230, 230, 230))


def hunter_gear(cv, cx, hy, r, body):
    hood_c = shade(body, -0.1)
    outer = ellipse(cx, hy - r * 0.1, r * 1.28, r * 1.42) | poly([(cx - r * 1.25, hy), (cx + r * 1.25, hy),
                                                                    (cx + r * 1.7, hy + r * 2.2),
                                                                    (cx - r * 1.7, hy + r * 2.2)])
    opening = ellipse(cx, hy + r * 0.2, r * 0.8, r * 1.0)
    cv.fill(outer - opening, lit(hood_c, (cx - 1.5 * r, hy - 1.5 * r, cx + 1.5 * r, hy + 2 * r)))
    # The face sits in the hood's shadow.
    cv.fill(opening & ellipse(cx, hy - r * 0.45, r * 0.95, r * 0.7), (20, 18, 16), 0.55)


def scout_gear(cv, cx, hy, r, body):
    band = (232, 82, 62)
    y = hy - r * 0.5
    cv.fill(rrect(cx - r * 0.9, y - 4, cx + r * 0.9, y + 4, 2) & ellipse(cx, hy, r * 0.9, r * 1.1), band)
    # The knot and its tails blowing to the right.
    cv.fill(capsule(cx + r * 0.8, y, cx + r * 1.55, y - 6, 2.6), band)
    cv.fill(capsule(cx + r * 0.8, y + 1, cx + r * 1.45, y + 10, 2.4), shade(band, -0.2))
    # Goggles pushed up onto the forehead, over the band.
    gy = y - 6
    cv.fill(capsule(cx - r * 0.36, gy, cx + r * 0.36, gy, 9.5), (40, 44, 56))
    for side in (-1, 1):
        gx = cx + side * r * 0.38
        cv.fill(disc(gx, gy, 7.8), lambda x, yy: mix((160, 236, 252), (40, 120, 170), (yy - (gy - 8)) / 16))
        cv.fill(disc(gx - 2.6, gy - 3, 2), (255, 255, 255), 0.85)


# Body colour, card colour, what they wear.
PORTRAITS = {
    "ranger": ((92, 132, 80), (92, 132, 80), ranger_gear),
    "medic": ((232, 232, 236), (200, 70, 70), medic_gear),
    "engineer": ((70, 110, 170), (70, 110, 170), engineer_gear),
    "hunter": ((128, 100, 70), (128, 100, 70), hunter_gear),
    "scout": ((64, 158, 150), (64, 158, 150), scout_gear),
}


# ---- the video-unlock badge ----------------------------------------------------------------

def ad_lock(size=64):
    cv = Canvas(size, size)
    cv.fill(rrect(2, 2, size - 2, size - 2, 14), vertical((250, 168, 70), ACCENT_DARK, 2, size - 2))
    cv.fill(rrect(2, 2, size - 2, size - 2, 14) - rrect(4, 4, size - 4, size - 4, 12), (255, 224, 180), 0.6)
    cv.fill(poly([(22, 16), (22, 44), (45, 30)]), (255, 255, 255))
    # The padlock in the lower right corner, on a dark disc that cuts into the square.
    lx, ly = 48, 48
    cv.fill(disc(lx, ly, 15), PANEL)
    cv.fill(disc(lx, ly - 4, 6.4) - disc(lx, ly - 4, 3.8) - rrect(lx - 8, ly - 4, lx + 8, ly + 4), (236, 238, 244))
    cv.fill(rrect(lx - 8, ly - 3, lx + 8, ly + 8, 2.5), (255, 255, 255))
    cv.fill(disc(lx, ly + 2, 1.8) | rrect(lx - 0.8, ly + 2, lx + 0.8, ly + 5.5), PANEL)
    return cv


def main():
    os.makedirs(LEVELS, exist_ok=True)
    os.makedirs(CHARACTERS, exist_ok=True)
    jobs = [(os.path.join(LEVELS, "battleroyale.png"), battle_royale),
            (os.path.join(LEVELS, "teamdeathmatch.png"), team_deathmatch),
            (os.path.join(LEVELS, "sandbox.png"), sandbox),
            (os.path.join(LEVELS, "testlevel.png"), test_level)]
    for name, (colour, card, gear) in PORTRAITS.items():
        jobs.append((os.path.join(CHARACTERS, name + ".png"), lambda c=colour, k=card, g=gear: portrait(c, k, g)))
    jobs.append((os.path.join(TEXTURES, "ad_lock.png"), ad_lock))
    for path, draw in jobs:
        cv = draw()
        cv.save(path)
        print("%s  %dx%d" % (os.path.relpath(path, ROOT), cv.w, cv.h))


if __name__ == "__main__":
    main()
