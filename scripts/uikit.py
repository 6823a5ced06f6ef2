"""The screens' drawing kit: the palette, anti-aliased shapes drawn into PNGs pixel by pixel, and
the template builders (rects, texts in both languages, buttons, sliders, screens). Only the
standard library. Layouts are for a landscape 1024 x 576 canvas (the scaler keeps the height at
576 units), y up, positions from each rect's anchor."""

import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTURES = os.path.join(ROOT, "assets", "textures", "ui")
TEMPLATES = os.path.join(ROOT, "assets", "ui")

# The palette: dark translucent panels, a warm accent for what matters most, white text.
PANEL = (22, 27, 38)
PANEL_EDGE = (255, 255, 255)
ACCENT = (243, 146, 38)
ACCENT_DARK = (214, 104, 24)
SECOND = (58, 68, 88)
SECOND_DARK = (42, 50, 66)
WHITE = [1, 1, 1, 1]
SOFT = [0.78, 0.82, 0.9, 1]
GOLD = [1.0, 0.8, 0.3, 1]


# ---- pictures ------------------------------------------------------------------------------

def save_png(path, width, height, pixels):
    """pixels: a flat list of (r, g, b, a) bytes, rows from the top."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels[y * width + x])
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def rounded_distance(x, y, w, h, r):
    """Signed distance from pixel centre (x, y) to a w x h rectangle with corner radius r."""
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def coverage(d):
    return max(0.0, min(1.0, 0.5 - d))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def over(dst, src):
    """src over dst, both (r, g, b, a) floats 0..1."""
    a = src[3] + dst[3] * (1 - src[3])
    if a <= 0:
        return (0, 0, 0, 0)
    return tuple((src[i] * src[3] + dst[i] * dst[3] * (1 - src[3])) / a for i in range(3)) + (a,)


def to_bytes(c):
    return tuple(int(round(max(0.0, min(1.0, v)) * 255)) for v in c)


def shape(width, height, paint):
    """paint(x, y) -> (r, g, b, a) floats for each pixel centre."""
    return [to_bytes(paint(x + 0.5, y + 0.5)) for y in range(height) for x in range(width)]


def box(w, h, r, top, bottom, alpha, edge=None, edge_alpha=0.0, edge_width=2.0):
    """A rounded box with a vertical gradient from `top` to `bottom` and an optional rim."""
    def paint(x, y):
        d = rounded_distance(x, y, w, h, r)
        c = coverage(d)
        if c <= 0:
            return (0, 0, 0, 0)
        fill = mix(top, bottom, y / h)
        colour = tuple(v / 255 for v in fill) + (alpha * c,)
        if edge is not None:
            inner = coverage(d + edge_width)  # 1 inside the rim's inner edge
            ring = c * (1 - inner)
            colour = over(colour, tuple(v / 255 for v in edge) + (edge_alpha * ring,))
        return colour
    return shape(w, h, paint)


def circle(size, colour, alpha, edge=None, edge_alpha=0.0, edge_width=2.0):
    return box(size, size, size / 2, colour, colour, alpha, edge, edge_alpha, edge_width)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def strokes(size, lines, width, colour=(1, 1, 1)):
    """White line segments (in 0..1 units of the picture) with round ends."""
    def paint(x, y):
        u, v = x / size, y / size
        d = min(segment_distance(u, v, *seg) for seg in lines) * size - width / 2
        return colour + (coverage(d),)
    return shape(size, size, paint)


def gear(size):
    def paint(x, y):
        cx, cy = x - size / 2, y - size / 2
        r = math.hypot(cx, cy)
        a = math.atan2(cy, cx)
        teeth = 0.5 + 0.5 * math.cos(8 * a)
        outer = size * (0.36 + 0.09 * (1 if teeth > 0.5 else 0))
        body = coverage(r - outer)
        hole = coverage(r - size * 0.15)
        return (1, 1, 1, body * (1 - hole))
    return shape(size, size, paint)


def power(size):
    def paint(x, y):
        cx, cy = x - size / 2, y - size / 2
        r = math.hypot(cx, cy)
        a = math.degrees(math.atan2(cx, -cy))  # 0 straight up
        ring = coverage(abs(r - size * 0.32) - size * 0.055)
        if abs(a) < 35:
            ring = 0
        bar = coverage(segment_distance(x, y, size / 2, size * 0.12, size / 2, size * 0.5) - size * 0.055)
        return (1, 1, 1, max(ring, bar))
    return shape(size, size, paint)


def coin(size):
    def paint(x, y):
        d = math.hypot(x - size / 2, y - size / 2) - size * 0.45
        c = coverage(d)
        inner = coverage(math.hypot(x - size / 2, y - size / 2) - size * 0.3)
        base = mix((1.0, 0.84, 0.32), (0.93, 0.62, 0.12), y / size)
        ring = mix(base, (1.0, 0.93, 0.6), inner * 0.5)
        return tuple(ring) + (c,)
    return shape(size, size, paint)


def bolt(size):
    pts = [(0.58, 0.06), (0.22, 0.56), (0.47, 0.56), (0.38, 0.94), (0.78, 0.42), (0.53, 0.42), (0.62, 0.06)]
    def inside(u, v):
        hit = False
        for i in range(len(pts)):
            (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % len(pts)]
            if (y1 > v) != (y2 > v) and u < (x2 - x1) * (v - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit
    def paint(x, y):
        n = 0
        for sx in (0.25, 0.75):
            for sy in (0.25, 0.75):
                n += inside((x - 0.5 + sx) / size, (y - 0.5 + sy) / size)
        return (0.45, 0.9, 1.0, n / 4)
    return shape(size, size, paint)


def backdrop(w, h):
    """The title and menu backdrop: a deep blue-grey fall with a warm glow low on the left."""
    def paint(x, y):
        t = y / h
        base = mix((0.07, 0.09, 0.14), (0.13, 0.11, 0.12), t)
        glow = math.exp(-(((x / w - 0.22) / 0.45) ** 2 + ((t - 0.95) / 0.5) ** 2))
        c = mix(base, (0.55, 0.28, 0.1), 0.55 * glow)
        # Faint diagonal bands, the only ornament.
        band = 0.5 + 0.5 * math.sin((x + y * 1.7) / w * 9)
        c = mix(c, (1, 1, 1), 0.018 * band)
        vignette = 1 - 0.35 * (((x / w - 0.5) * 2) ** 2 * 0.5 + ((t - 0.5) * 2) ** 2 * 0.5)
        return tuple(v * vignette for v in c) + (1,)
    return shape(w, h, paint)


def sprite(name):
    return "textures/ui/" + name + ".png"


# ---- templates -----------------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=0):
    return rect((0, 0), (0, 0), (-2 * inset, -2 * inset), anchor_max=(1, 1))


def node(name, rt, components=(), children=(), active=True):
    n = {"name": name, "components": [rt] + list(components)}
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    return n


def image(name, rt, sprite_name=None, colour=WHITE, raycast=True, children=(), active=True, extra=()):
    c = {"type": "UIImage", "color": colour, "raycastTarget": raycast}
    if sprite_name:
        c["sprite"] = sprite(sprite_name)
    return node(name, rt, [c] + list(extra), children, active)


def label(name, zh, en, rt, size=24, align="MiddleCenter", colour=WHITE, active=True):
    """A text in both languages (English until the language is applied)."""
    return node(name, rt, [
        {"type": "UIText", "text": en, "fontSize": size, "alignment": align, "color": colour, "raycastTarget": False},
        {"type": "LanguageTextComponent", "ChineseText": zh, "EnglishText": en},
    ], active=active)


def plain_text(name, text, rt, size=24, align="MiddleCenter", colour=WHITE, active=True):
    """A text the code writes (numbers, messages built in the language)."""
    return node(name, rt, [{"type": "UIText", "text": text, "fontSize": size, "alignment": align, "color": colour,
                            "raycastTarget": False}], active=active)


def untagged(text):
    """A text that shows what another player chose (a name) as typed: tags in it are not colour."""
    for c in text["components"]:
        if c["type"] == "UIText":
            c["richText"] = False
    return text


def button(name, zh, en, rt, kind="button_primary", size=26, active=True, anime=True, colour=WHITE):
    parts = [{"type": "UIImage", "sprite": sprite(kind), "color": colour}, {"type": "Button"}]
    if anime:
        parts.append({"type": "ButtonAnime"})
    return node(name, rt, parts, [label("Text", zh, en, stretch(), size)], active)


def icon_button(name, icon, rt, active=True, round_sprite="button_round", icon_size=40):
    return node(name, rt, [{"type": "UIImage", "sprite": sprite(round_sprite)}, {"type": "Button"},
                           {"type": "ButtonAnime"}],
                [image("Icon", rect(size=(icon_size, icon_size)), icon, raycast=False)], active)


def slider(name, path, rt, interactable=True, track="slider_track", handle=True):
    """A 0..1 slider at `path` from the template root (references are by path): the track takes
    presses and drags, the fill shows the value."""
    width, height = rt["sizeDelta"]
    fill = track.replace("track", "fill")
    children = [
        image("Background", stretch(), track, raycast=True),
        # The fill clips a bar as long as the track, so its start keeps the track's round end.
        node("Fill Area", stretch(), children=[
            node("Fill", rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)), [{"type": "RectMask"}], [
                image("Bar", rect((0, 0.5), (0, 0), (width, height), (0, 0.5)), fill, raycast=False)])]),
    ]
    fields = {"type": "Slider", "interactable": interactable, "fillRect": {"ref": "%s/Fill Area/Fill" % path}}
    if handle:
        children.append(node("Handle Slide Area", stretch(), children=[
            image("Handle", rect((0, 0), (0, 0), (34, 34 - height), anchor_max=(1, 1)), "slider_handle")]))
        fields["handleRect"] = {"ref": "%s/Handle Slide Area/Handle" % path}
    return node(name, rt, [fields], children)


def panel(cls, form, fields=None, dim=True, root_image=None, buttons=(), anime=False, fade=0.6, extra=()):
    """A screen: the root (alpha group, the screen class, a dimming backdrop that also keeps
    clicks off what is behind) and the form, its first child, which pops in and out."""
    comps = [stretch(), {"type": "CanvasGroup"}]
    if root_image:
        comps.append(root_image)
    elif dim:
        comps.append({"type": "UIImage", "color": [0.02, 0.03, 0.06, 0.62]})
    screen = {"type": cls, "formTransForm": {"ref": "Form"}, "OpenButtnAnime": anime, "fadeTime": fade,
              "buttons": [{"ref": b} for b in buttons]}
    screen.update(fields or {})
    comps.append(screen)
    return {"name": cls, "components": comps, "children": [form] + list(extra)}


def refs(**paths):
    return {k: {"ref": v} for k, v in paths.items()}
