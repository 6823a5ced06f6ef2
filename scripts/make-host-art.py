#!/usr/bin/env python3
"""Draws the host screens' pictures (cards, buttons, house adverts) into assets/ui/host/.

Pure Python (zlib only): every pixel comes from a small signed-distance sketch, with a one-pixel
soft edge. Run again after changing a shape; the output is deterministic.
"""
import math
import os
import sys

from uikit import coverage, rounded_distance, save_png  # noqa: E402  the shared PNG writer and shapes

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "ui", "host")


def write_png(path, width, height, pixels):
    save_png(path, width, height, [tuple(clamp8(c) for c in p) for p in pixels])


def clamp8(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def over(dst, src, coverage):
    """src over dst, src alpha scaled by coverage."""
    sa = src[3] / 255.0 * coverage
    da = dst[3] / 255.0
    oa = sa + da * (1 - sa)
    if oa <= 0:
        return (0, 0, 0, 0)
    return tuple((src[i] * sa + dst[i] * da * (1 - sa)) / oa for i in range(3)) + (oa * 255,)


round_rect_sd = rounded_distance
cover = coverage


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [fill] * (w * h)

    def shade(self, fn):
        """fn(x, y, current) -> new colour, for every pixel centre."""
        for y in range(self.h):
            for x in range(self.w):
                i = y * self.w + x
                self.px[i] = fn(x + 0.5, y + 0.5, self.px[i])

    def shape(self, sd_fn, colour_fn):
        def f(x, y, cur):
            c = cover(sd_fn(x, y))
            return over(cur, colour_fn(x, y), c) if c > 0 else cur
        self.shade(f)

    def save(self, name):
        write_png(os.path.join(OUT, name), self.w, self.h, self.px)


def panel(name, w, h, radius, top, bottom, border):
    c = Canvas(w, h)
    c.shape(lambda x, y: round_rect_sd(x, y, w, h, radius), lambda x, y: border)
    c.shape(lambda x, y: round_rect_sd(x - 3, y - 3, w - 6, h - 6, radius - 3),
            lambda x, y: mix(top, bottom, y / h))
    c.save(name)


def button(name, w, h, top, bottom):
    c = Canvas(w, h)
    c.shape(lambda x, y: round_rect_sd(x, y, w, h, h * 0.3), lambda x, y: mix(top, bottom, y / h))
    # A light line under the top edge: the button reads as raised.
    c.shape(lambda x, y: max(round_rect_sd(x, y, w, h, h * 0.3) + 2, abs(y - 4) - 1.5),
            lambda x, y: (255, 255, 255, 70))
    c.save(name)


def close_icon(name, size):
    c = Canvas(size, size)
    m = size / 2
    c.shape(lambda x, y: math.hypot(x - m, y - m) - (m - 1), lambda x, y: (20, 24, 30, 220))
    c.shape(lambda x, y: math.hypot(x - m, y - m) - (m - 1), lambda x, y: (0, 0, 0, 0))
    c.shape(lambda x, y: abs(math.hypot(x - m, y - m) - (m - 2.5)) - 1.2, lambda x, y: (230, 235, 240, 255))

    def cross(x, y):
        u, v = (x - m) * 0.7071, (y - m) * 0.7071
        a, b = abs(u + v), abs(u - v)
        arm = m * 0.45
        return min(max(a - arm, b - 2), max(b - arm, a - 2))
    c.shape(cross, lambda x, y: (230, 235, 240, 255))
    c.save(name)


def advert(name, sky_top, sky_bottom, draw):
    w, h = 320, 180
    c = Canvas(w, h)
    c.shade(lambda x, y, cur: mix(sky_top, sky_bottom, y / h))
    draw(c, w, h)
    # The ground.
    c.shape(lambda x, y: (h - 34) + 6 * math.sin(x / 40) - y, lambda x, y: (34, 46, 38, 255))
    c.save(name)


def draw_lan(c, w, h):
    # Two screens joined by a cable.
    for cx in (90, 230):
        c.shape(lambda x, y, cx=cx: round_rect_sd(x - (cx - 42), y - 48, 84, 58, 6), lambda x, y: (30, 36, 44, 255))
        c.shape(lambda x, y, cx=cx: round_rect_sd(x - (cx - 36), y - 54, 72, 46, 3), lambda x, y: (90, 200, 255, 255))
        c.shape(lambda x, y, cx=cx: max(abs(x - cx) - 5, abs(y - 113) - 7), lambda x, y: (30, 36, 44, 255))
    c.shape(lambda x, y: max(abs(y - 122 - 8 * math.sin((x - 90) / 140 * math.pi)) - 2, abs(x - 160) - 70),
            lambda x, y: (255, 200, 60, 255))


def draw_online(c, w, h):
    # A globe with orbiting points.
    cx, cy, r = 160, 78, 50
    c.shape(lambda x, y: math.hypot(x - cx, y - cy) - r, lambda x, y: (40, 120, 200, 255))
    for k in (-0.6, 0, 0.6):
        c.shape(lambda x, y, k=k: max(abs(y - (cy + k * r)) - 1.5, math.hypot(x - cx, y - cy) - r + 1),
                lambda x, y: (200, 235, 255, 200))
    c.shape(lambda x, y: max(abs(abs((x - cx) / 0.45) + 0 - 0) - 1e9, abs(math.hypot((x - cx) / 0.45, y - cy) - r) - 3),
            lambda x, y: (200, 235, 255, 200))
    for a in range(0, 360, 60):
        px = cx + 78 * math.cos(math.radians(a))
        py = cy + 30 * math.sin(math.radians(a))
        c.shape(lambda x, y, px=px, py=py: math.hypot(x - px, y - py) - 6, lambda x, y: (255, 200, 60, 255))


def draw_solo(c, w, h):
    # A moon and a lone figure on the hill.
    c.shape(lambda x, y: math.hypot(x - 240, y - 50) - 26, lambda x, y: (250, 245, 220, 255))
    c.shape(lambda x, y: math.hypot(x - 252, y - 42) - 24, lambda x, y: (30, 30, 70, 255))
    fx, fy = 120, 118
    c.shape(lambda x, y: math.hypot(x - fx, y - (fy - 28)) - 7, lambda x, y: (15, 15, 20, 255))
    c.shape(lambda x, y: round_rect_sd(x - (fx - 8), y - (fy - 20), 16, 26, 5), lambda x, y: (15, 15, 20, 255))
    c.shape(lambda x, y: max(abs(x - fx + 3) - 3, abs(y - fy - 10) - 6), lambda x, y: (15, 15, 20, 255))
    c.shape(lambda x, y: max(abs(x - fx - 3) - 3, abs(y - fy - 10) - 6), lambda x, y: (15, 15, 20, 255))
    for sx, sy in ((40, 30), (70, 60), (180, 25), (300, 80), (20, 90), (150, 50)):
        c.shape(lambda x, y, sx=sx, sy=sy: math.hypot(x - sx, y - sy) - 1.6, lambda x, y: (255, 255, 255, 230))


def main():
    os.makedirs(OUT, exist_ok=True)
    panel("card.png", 560, 320, 18, (44, 52, 70, 245), (24, 28, 40, 245), (120, 140, 180, 255))
    panel("wide_card.png", 760, 460, 20, (40, 48, 64, 250), (22, 26, 36, 250), (120, 140, 180, 255))
    panel("toast.png", 520, 56, 26, (20, 22, 28, 220), (20, 22, 28, 220), (20, 22, 28, 220))
    panel("native_card.png", 420, 300, 14, (250, 250, 252, 255), (228, 232, 240, 255), (180, 186, 200, 255))
    button("button_green.png", 200, 60, (96, 200, 110, 255), (40, 140, 60, 255))
    button("button_grey.png", 200, 60, (150, 156, 168, 255), (90, 96, 110, 255))
    button("button_orange.png", 200, 60, (255, 176, 70, 255), (220, 110, 30, 255))
    close_icon("close.png", 48)
    advert("advert_lan.png", (20, 40, 80, 255), (70, 110, 160, 255), draw_lan)
    advert("advert_online.png", (10, 30, 60, 255), (40, 90, 140, 255), draw_online)
    advert("advert_solo.png", (8, 10, 30, 255), (30, 30, 70, 255), draw_solo)
    return 0


if __name__ == "__main__":
    sys.exit(main())
