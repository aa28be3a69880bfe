#!/usr/bin/env python3
"""Draws the uninstaller window's two pictures from plain geometry.

    resources/Cover.png  225 x 433  the cover beside the pages: a deep night-sea gradient, layered
                                    flowing waves and a faint quill whose nib writes the first wave
    resources/Logo.png    80 x  70  the product logo: a quill over two waves on a rounded tile,
                                    transparent around the tile so it sits on light and dark windows

Only the standard library is used: shapes are flattened to polygons and filled by a scanline
rasteriser with several sub-scanlines per pixel and exact horizontal coverage, which gives smooth
anti-aliased edges; the PNG files are written with zlib and struct. Every number is computed, no
randomness and no time stamps, so each run writes the same bytes.

    python3 tools/make-artwork.py                      # writes both pictures into resources/
    python3 tools/make-artwork.py --out-dir DIR        # writes them elsewhere
    python3 tools/make-artwork.py --preview FILE.png   # also a mock window, light and dark theme
"""

import argparse
import math
import os
import struct
import sys
import zlib

COVER_SIZE = (225, 433)
LOGO_SIZE = (80, 70)
SUBSAMPLES = 5  # sub-scanlines per pixel row


# ----------------------------------------------------------------------------------------------
# Colours and small helpers


def rgb(hex_text):
    value = int(hex_text.lstrip("#"), 16)
    return ((value >> 16) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def smoothstep(e0, e1, v):
    t = clamp01((v - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def ramp(stops, t):
    """Colour at t along a list of (position, colour) stops sorted by position."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0))
    return stops[-1][1]


# ----------------------------------------------------------------------------------------------
# Canvas: premultiplied RGBA floats, painted with coverage masks


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        n = width * height
        self.r, self.g, self.b, self.a = [0.0] * n, [0.0] * n, [0.0] * n, [0.0] * n

    def paint(self, mask, colour, opacity=1.0):
        """Source-over: colour is an (r, g, b) triple or a function (x, y) -> (r, g, b) or
        (r, g, b, alpha) evaluated at pixel centres where the mask covers anything."""
        r, g, b, a = self.r, self.g, self.b, self.a
        w = self.width
        fixed = not callable(colour)
        cr, cg, cb, ca = (colour + (1.0,))[:4] if fixed else (0, 0, 0, 1)
        for i, m in enumerate(mask):
            if m <= 0.0:
                continue
            if not fixed:
                c = colour(i % w + 0.5, i // w + 0.5)
                cr, cg, cb = c[0], c[1], c[2]
                ca = c[3] if len(c) > 3 else 1.0
            k = m * opacity * ca
            if k <= 0.0:
                continue
            inv = 1.0 - k
            r[i] = cr * k + r[i] * inv
            g[i] = cg * k + g[i] * inv
            b[i] = cb * k + b[i] * inv
            a[i] = k + a[i] * inv

    def fill(self, colour):
        self.paint([1.0] * (self.width * self.height), colour)

    def clip_alpha(self, mask):
        """Multiplies everything by the mask (used for the rounded outline)."""
        for i, m in enumerate(mask):
            if m < 1.0:
                self.r[i] *= m
                self.g[i] *= m
                self.b[i] *= m
                self.a[i] *= m

    def pixels(self, with_alpha):
        """Rows of 8-bit samples, straight (not premultiplied) alpha."""
        rows = []
        w = self.width
        for y in range(self.height):
            row = bytearray()
            for i in range(y * w, y * w + w):
                a = self.a[i]
                if with_alpha:
                    if a <= 0.0:
                        row += b"\0\0\0\0"
                        continue
                    row += bytes((to8(self.r[i] / a), to8(self.g[i] / a), to8(self.b[i] / a), to8(a)))
                else:
                    row += bytes((to8(self.r[i]), to8(self.g[i]), to8(self.b[i])))
            rows.append(bytes(row))
        return rows


def to8(v):
    v = int(v * 255.0 + 0.5)
    return 0 if v < 0 else 255 if v > 255 else v


# ----------------------------------------------------------------------------------------------
# Scanline rasteriser (non-zero winding)


def rasterize(width, height, polygons, ss=SUBSAMPLES):
    """Coverage in [0, 1] per pixel of the union of closed polygons (lists of (x, y))."""
    rows = [[] for _ in range(height * ss)]
    total = height * ss
    for poly in polygons:
        n = len(poly)
        for k in range(n):
            x0, y0 = poly[k]
            x1, y1 = poly[(k + 1) % n]
            if y0 == y1:
                continue
            direction = 1 if y1 > y0 else -1
            ylo, yhi = (y0, y1) if y0 < y1 else (y1, y0)
            s0 = max(0, math.ceil(ylo * ss - 0.5))
            s1 = min(total, math.ceil(yhi * ss - 0.5))
            slope = (x1 - x0) / (y1 - y0)
            for s in range(s0, s1):
                c = (s + 0.5) / ss
                rows[s].append((x0 + (c - y0) * slope, direction))
    mask = [0.0] * (width * height)
    weight = 1.0 / ss
    for s, crossings in enumerate(rows):
        if not crossings:
            continue
        crossings.sort()
        base = (s // ss) * width
        winding = 0
        start = 0.0
        for x, d in crossings:
            before = winding
            winding += d
            if before == 0 and winding != 0:
                start = x
            elif before != 0 and winding == 0:
                add_span(mask, base, width, start, x, weight)
    return mask


def add_span(mask, base, width, xa, xb, weight):
    xa = max(0.0, xa)
    xb = min(float(width), xb)
    if xb <= xa:
        return
    ia, ib = int(xa), int(xb)
    if ia == ib:
        mask[base + ia] += (xb - xa) * weight
        return
    mask[base + ia] += (ia + 1 - xa) * weight
    for i in range(base + ia + 1, base + ib):
        mask[i] += weight
    if ib < width:
        mask[base + ib] += (xb - ib) * weight


def full_mask(width, height):
    return [1.0] * (width * height)


def blur(mask, width, height, radius, passes=3):
    """Separable box blur, three passes approximate a Gaussian."""
    out = list(mask)
    for _ in range(passes):
        for horizontal in (True, False):
            src = out
            out = [0.0] * (width * height)
            span = 2 * radius + 1
            lines, length = (height, width) if horizontal else (width, height)
            for line in range(lines):
                def at(p):
                    p = min(max(p, 0), length - 1)
                    return src[line * width + p] if horizontal else src[p * width + line]
                acc = sum(at(p) for p in range(-radius, radius + 1))
                for p in range(length):
                    idx = line * width + p if horizontal else p * width + line
                    out[idx] = acc / span
                    acc += at(p + radius + 1) - at(p - radius)
    return out


# ----------------------------------------------------------------------------------------------
# Shapes


def rounded_rect(x0, y0, x1, y1, radius, steps=24):
    pts = []
    corners = ((x1 - radius, y0 + radius, -90), (x1 - radius, y1 - radius, 0),
               (x0 + radius, y1 - radius, 90), (x0 + radius, y0 + radius, 180))
    for cx, cy, start in corners:
        for k in range(steps + 1):
            a = math.radians(start + 90.0 * k / steps)
            pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return pts


def squircle(cx, cy, half, exponent=4.6, steps=240):
    """A superellipse tile, the softer rounded square of modern app icons."""
    pts = []
    for k in range(steps):
        a = 2.0 * math.pi * k / steps
        c, s = math.cos(a), math.sin(a)
        pts.append((cx + half * math.copysign(abs(c) ** (2.0 / exponent), c),
                    cy + half * math.copysign(abs(s) ** (2.0 / exponent), s)))
    return pts


class Wave:
    """y = base + sum of sines: a calm swell made of a long and a short component."""

    def __init__(self, base, components):
        self.base = base
        self.components = components  # (amplitude, wavelength, phase)

    def __call__(self, x):
        return self.base + sum(a * math.sin(2.0 * math.pi * x / length + phase)
                               for a, length, phase in self.components)

    def body(self, x0, x1, bottom, step=0.5):
        """The water under the curve down to `bottom`, as a polygon."""
        n = int(math.ceil((x1 - x0) / step))
        pts = [(x0 + (x1 - x0) * k / n, self(x0 + (x1 - x0) * k / n)) for k in range(n + 1)]
        return pts + [(x1, bottom), (x0, bottom)]

    def ribbon(self, x0, x1, thickness, step=0.5, taper=None):
        """A line along the curve; `taper(x)` in [0, 1] scales its thickness."""
        n = int(math.ceil((x1 - x0) / step))
        top, bottom = [], []
        for k in range(n + 1):
            x = x0 + (x1 - x0) * k / n
            # Thickness measured across the curve, not vertically, so slopes keep their weight.
            slope = (self(x + 0.01) - self(x - 0.01)) / 0.02
            half = 0.5 * thickness * math.sqrt(1.0 + slope * slope)
            if taper:
                half *= taper(x)
            y = self(x)
            top.append((x, y - half))
            bottom.append((x, y + half))
        return top + bottom[::-1]


class Quill:
    """A feather along a gently bent spine from the nib to the tip.

    The vane is offset from the spine by a width profile, swept back towards the tip as real
    barbs are, with a few slits cut into its edges; below the vane a bare shaft narrows to a
    pointed, split nib.
    """

    def __init__(self, nib, tip, bend, left_width, right_width, shaft_width,
                 vane_start=0.2, slits_left=(), slits_right=()):
        self.p0, self.p2 = nib, tip
        mx, my = (nib[0] + tip[0]) / 2.0, (nib[1] + tip[1]) / 2.0
        dx, dy = tip[0] - nib[0], tip[1] - nib[1]
        length = math.hypot(dx, dy)
        # Control point pushed sideways by `bend` (a fraction of the length) for the curve.
        self.p1 = (mx - dy / length * bend * length, my + dx / length * bend * length)
        self.length = length
        self.left_width, self.right_width = left_width, right_width
        self.shaft_width = shaft_width
        self.vane_start = vane_start
        self.slits_left, self.slits_right = slits_left, slits_right

    def point(self, t):
        u = 1.0 - t
        return (u * u * self.p0[0] + 2 * u * t * self.p1[0] + t * t * self.p2[0],
                u * u * self.p0[1] + 2 * u * t * self.p1[1] + t * t * self.p2[1])

    def frame(self, t):
        u = 1.0 - t
        tx = 2 * u * (self.p1[0] - self.p0[0]) + 2 * t * (self.p2[0] - self.p1[0])
        ty = 2 * u * (self.p1[1] - self.p0[1]) + 2 * t * (self.p2[1] - self.p1[1])
        n = math.hypot(tx, ty)
        tx, ty = tx / n, ty / n
        return (tx, ty), (ty, -tx)  # tangent, left normal (left of the nib-to-tip direction)

    def vane(self, t, full, slits):
        if t <= self.vane_start:
            return 0.0
        u = (t - self.vane_start) / (1.0 - self.vane_start)
        # Rises quickly, is fullest a little above the middle, and closes in a rounded point.
        w = full * math.sin(math.pi * min(1.0, u ** 0.72)) ** 0.85 * (1.0 - 0.25 * u)
        for centre, depth, size in slits:
            # A saw-tooth notch: the edge slides in towards the spine, then jumps back out.
            if centre - size < u <= centre:
                w *= 1.0 - depth * (u - (centre - size)) / size
        return w

    def shaft(self, t):
        nib_len = 0.11
        if t < nib_len:
            return self.shaft_width * (t / nib_len) ** 0.8
        return self.shaft_width * (1.0 - 0.55 * t)

    def outline(self, steps=400):
        left, right = [], []
        for k in range(steps + 1):
            t = k / steps
            (tx, ty), (nx, ny) = self.frame(t)
            px, py = self.point(t)
            for side, full, slits, out in ((1.0, self.left_width, self.slits_left, left),
                                           (-1.0, self.right_width, self.slits_right, right)):
                v = self.vane(t, full, slits)
                s = self.shaft(t) * 0.5
                if v > s:
                    sweep = 0.45 * v  # barbs lean towards the tip
                    out.append((px + side * nx * v + tx * sweep, py + side * ny * v + ty * sweep))
                else:
                    out.append((px + side * nx * s, py + side * ny * s))
        return left + right[::-1]

    def spine(self, t0, t1, width, steps=200):
        left, right = [], []
        for k in range(steps + 1):
            t = t0 + (t1 - t0) * k / steps
            (_, _), (nx, ny) = self.frame(t)
            px, py = self.point(t)
            h = 0.5 * width * (1.0 - 0.6 * (t - t0) / (t1 - t0))
            left.append((px + nx * h, py + ny * h))
            right.append((px - nx * h, py - ny * h))
        return left + right[::-1]

    def nib_slit(self, length, width):
        """The ink slit up the middle of the nib, a thin wedge opening from the point."""
        px, py = self.point(0.0)
        (tx, ty), (nx, ny) = self.frame(0.02)
        ex, ey = px + tx * length, py + ty * length
        return [(px + tx * 0.6, py + ty * 0.6), (ex + nx * width, ey + ny * width),
                (ex - nx * width, ey - ny * width)]


# ----------------------------------------------------------------------------------------------
# The cover


NIGHT = rgb("#081127")
DEEP = rgb("#10265C")
OCEAN = rgb("#1B4E9B")
TEAL = rgb("#1E9DB8")
AQUA = rgb("#7FE6E0")
FOAM = rgb("#D8FBF6")


def draw_cover():
    w, h = COVER_SIZE
    c = Canvas(w, h)

    # Sky: deep night blue at the top warming into ocean blue where the sea begins.
    sky = [(0.0, NIGHT), (0.45, DEEP), (1.0, OCEAN)]
    c.fill(lambda x, y: ramp(sky, y / h))

    # A soft glow behind the quill gives the sky depth without drawing attention.
    gx, gy = 150.0, 150.0
    c.paint(full_mask(w, h), lambda x, y: rgb("#4A7BE0") + (
        0.32 * math.exp(-((x - gx) ** 2 + (y - gy) ** 2) / (2 * 95.0 ** 2)),))
    c.paint(full_mask(w, h), lambda x, y: rgb("#6C4FD6") + (
        0.16 * math.exp(-((x - 20.0) ** 2 + (y - 40.0) ** 2) / (2 * 110.0 ** 2)),))

    haze_line = 272.0
    # A faint haze over the horizon, rising softly and ending quickly under the first crest.
    c.paint(full_mask(w, h), lambda x, y: rgb("#37B5D0") + (
        0.22 * math.exp(-((y - haze_line) / (38.0 if y < haze_line else 14.0)) ** 2),))

    waves = [
        Wave(272.0, ((9.0, 270.0, 0.9), (3.5, 118.0, 2.2))),
        Wave(308.0, ((10.0, 300.0, 2.6), (4.0, 135.0, 0.4))),
        Wave(347.0, ((9.0, 285.0, 4.1), (3.0, 104.0, 1.3))),
        Wave(388.0, ((7.5, 330.0, 5.4), (2.5, 92.0, 2.8))),
    ]
    # Back to front: each layer a little deeper in colour and less transparent, brightest just
    # under its crest and darkening with depth.
    layers = [
        (rgb("#3CC3D2"), rgb("#1E6FB0"), 0.34),
        (rgb("#2E9ED4"), rgb("#17498F"), 0.50),
        (rgb("#2374C4"), rgb("#0F2F6B"), 0.72),
        (rgb("#1A4F9E"), rgb("#081A40"), 0.94),
    ]
    for wave, (crest, depth, opacity) in zip(waves, layers):
        body = rasterize(w, h, [wave.body(-2.0, w + 2.0, h + 2.0)])

        def shade(x, y, wave=wave, crest=crest, depth=depth):
            d = y - wave(x)
            return mix(crest, depth, smoothstep(0.0, 70.0, d))

        c.paint(body, shade, opacity)
        # A fine light line on every crest.
        line = rasterize(w, h, [wave.ribbon(-2.0, w + 2.0, 1.1)])
        c.paint(line, AQUA, 0.30 + 0.12 * waves.index(wave))

    # The quill, barely there: its nib rests on the first crest, which it has just written.
    nib_x = 108.0
    quill = Quill(nib=(nib_x, waves[0](nib_x) - 1.0), tip=(196.0, 30.0), bend=0.07,
                  left_width=33.0, right_width=22.0, shaft_width=4.2, vane_start=0.2,
                  slits_left=((0.34, 0.55, 0.06), (0.6, 0.45, 0.05)),
                  slits_right=((0.48, 0.6, 0.06), (0.76, 0.5, 0.05)))
    feather = rasterize(w, h, [quill.outline()])
    top = quill.p2[1]
    bottom = quill.p0[1]

    def feather_tint(x, y):
        # Fades towards the tip so the silhouette dissolves into the sky.
        t = clamp01((y - top) / (bottom - top))
        return FOAM + (0.07 + 0.11 * t,)

    c.paint(feather, feather_tint)
    c.paint(rasterize(w, h, [quill.spine(0.1, 0.97, 2.0)]), FOAM, 0.22)
    c.paint(rasterize(w, h, [quill.nib_slit(9.0, 0.45)]), DEEP, 0.6)

    # The freshly written line: bright at the nib, fading out to the left where it began.
    ink = Wave(waves[0].base - 1.0, waves[0].components)
    trail = rasterize(w, h, [ink.ribbon(-2.0, nib_x, 1.8,
                                        taper=lambda x: 0.35 + 0.65 * smoothstep(-10.0, nib_x, x))])
    c.paint(trail, lambda x, y: FOAM + (0.25 + 0.7 * smoothstep(-20.0, nib_x, x),))
    # A small glint where the nib touches the water.
    c.paint(full_mask(w, h), lambda x, y: AQUA + (
        0.55 * math.exp(-((x - nib_x) ** 2 + (y - quill.p0[1]) ** 2) / (2 * 5.0 ** 2)),))

    # Rounded corners like the window's other surfaces.
    c.clip_alpha(rasterize(w, h, [rounded_rect(0.0, 0.0, w, h, 8.0)]))
    return c


# ----------------------------------------------------------------------------------------------
# The logo


def draw_logo():
    w, h = LOGO_SIZE
    c = Canvas(w, h)
    cx, cy, half = w / 2.0, h / 2.0 - 1.0, 31.0
    tile_shape = squircle(cx, cy, half)
    tile = rasterize(w, h, [tile_shape])

    # A soft shadow shows on light windows and vanishes harmlessly on dark ones.
    shadow_shape = squircle(cx, cy + 1.5, half - 0.5)
    shadow = blur(rasterize(w, h, [shadow_shape]), w, h, 1)
    c.paint(shadow, (0.0, 0.0, 0.0), 0.28)

    # Diagonal gradient from indigo at the top left to teal at the bottom right.
    def tile_colour(x, y):
        t = clamp01(((x - (cx - half)) * 0.45 + (y - (cy - half)) * 0.9) / (2 * half * 1.35))
        return ramp([(0.0, rgb("#2B3FA8")), (0.55, rgb("#1E6FC0")), (1.0, rgb("#17B3C6"))], t)

    c.paint(tile, tile_colour)

    # Two waves across the bottom of the tile.
    back = Wave(cy + 13.0, ((2.6, 44.0, 0.6),))
    front = Wave(cy + 20.0, ((2.4, 38.0, 2.8),))
    clip = tile
    for wave, colour, opacity in ((back, rgb("#6FDDEA"), 0.38), (front, rgb("#9FEFF2"), 0.5)):
        body = rasterize(w, h, [wave.body(0.0, w, h + 2.0)])
        c.paint([a * b for a, b in zip(body, clip)], colour, opacity)

    # The quill in white, nib on the upper wave, tip toward the top right of the tile.
    nib_x = cx - 11.0
    quill = Quill(nib=(nib_x, back(nib_x) - 0.5), tip=(cx + 21.0, cy - 25.0), bend=0.07,
                  left_width=9.5, right_width=6.0, shaft_width=2.4, vane_start=0.17,
                  slits_left=((0.4, 0.6, 0.08), (0.68, 0.5, 0.07)),
                  slits_right=((0.56, 0.6, 0.08),))
    feather = rasterize(w, h, [quill.outline()])
    c.paint(feather, (1.0, 1.0, 1.0), 0.97)
    c.paint(rasterize(w, h, [quill.spine(0.16, 0.9, 1.1)]), rgb("#2A5DB8"), 0.55)

    # The line the nib has just drawn along the wave, to its left.
    trail = rasterize(w, h, [back.ribbon(cx - half, nib_x, 1.5,
                                         taper=lambda x: smoothstep(cx - half + 2.0, nib_x, x))])
    c.paint([a * b for a, b in zip(trail, clip)], (1.0, 1.0, 1.0), 0.95)

    # A faint light rim along the top of the tile.
    rim = rasterize(w, h, [squircle(cx, cy, half)])
    inner = rasterize(w, h, [squircle(cx, cy + 1.0, half - 0.8)])
    edge = [max(0.0, a - b) for a, b in zip(rim, inner)]
    c.paint(edge, (1.0, 1.0, 1.0), 0.25)
    return c


# ----------------------------------------------------------------------------------------------
# PNG writing (8 bits per sample, no interlace)


def png_bytes(width, height, rows, with_alpha):
    bpp = 4 if with_alpha else 3
    raw = bytearray()
    previous = bytes(width * bpp)
    for row in rows:
        kind, data = best_filter(row, previous, bpp)
        raw.append(kind)
        raw += data
        previous = row

    def chunk(tag, payload):
        return (struct.pack(">I", len(payload)) + tag + payload +
                struct.pack(">I", zlib.crc32(tag + payload) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if with_alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def best_filter(row, prev, bpp):
    """Picks the row filter with the smallest sum of absolute residuals (the usual heuristic)."""
    n = len(row)
    candidates = []
    for kind in range(5):
        out = bytearray(n)
        for i in range(n):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 0:
                p = 0
            elif kind == 1:
                p = a
            elif kind == 2:
                p = b
            elif kind == 3:
                p = (a + b) >> 1
            else:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                p = a if pa <= pb and pa <= pc else b if pb <= pc else c
            out[i] = (row[i] - p) & 255
        score = sum(v if v < 128 else 256 - v for v in out)
        candidates.append((score, kind, bytes(out)))
    score, kind, data = min(candidates, key=lambda item: (item[0], item[1]))
    return kind, data


def write_png(path, canvas, with_alpha):
    data = png_bytes(canvas.width, canvas.height, canvas.pixels(with_alpha), with_alpha)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return len(data)


# ----------------------------------------------------------------------------------------------
# Preview: both pictures in a mock of the window, in the light and the dark theme


def draw_preview(cover, logo):
    win_w, win_h = 734, 461
    gap = 16
    c = Canvas(win_w, 2 * win_h + gap)
    for index, (background, text) in enumerate(((rgb("#F3F3F3"), rgb("#1B1B1A")),
                                                (rgb("#202020"), rgb("#F0F0F0")))):
        oy = index * (win_h + gap)
        region = [0.0] * (c.width * c.height)
        for y in range(oy, oy + win_h):
            for x in range(win_w):
                region[y * win_w + x] = 1.0
        c.paint(region, background)
        blit(c, cover, 8, oy + 25)
        # Welcome page: logo at the left of the title row, title and body shown as bars.
        blit(c, logo, 256, oy + 42 + 10)
        bars = [(256 + 80 + 12, oy + 42 + 30, 300, 12), (256, oy + 42 + 100, 420, 6),
                (256, oy + 42 + 114, 380, 6), (256, oy + 42 + 160, 220, 8),
                (574, oy + 406, 140, 35)]
        shapes = [rounded_rect(x, y, x + bw, y + bh, min(bh / 2.0, 4.0)) for x, y, bw, bh in bars]
        c.paint(rasterize(c.width, c.height, shapes[:-1]), text, 0.85)
        c.paint(rasterize(c.width, c.height, shapes[-1:]), rgb("#2B6BD8"))
    return c


def blit(dst, src, ox, oy):
    for y in range(src.height):
        for x in range(src.width):
            i = y * src.width + x
            j = (oy + y) * dst.width + ox + x
            k = src.a[i]
            if k <= 0.0:
                continue
            inv = 1.0 - k
            dst.r[j] = src.r[i] + dst.r[j] * inv
            dst.g[j] = src.g[i] + dst.g[j] * inv
            dst.b[j] = src.b[i] + dst.b[j] * inv
            dst.a[j] = k + dst.a[j] * inv


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out-dir", default=os.path.join(root, "resources"))
    parser.add_argument("--preview", metavar="FILE", help="also write a light/dark mock window")
    args = parser.parse_args()

    cover = draw_cover()
    logo = draw_logo()
    for name, canvas in (("Cover.png", cover), ("Logo.png", logo)):
        path = os.path.join(args.out_dir, name)
        size = write_png(path, canvas, with_alpha=True)
        print(f"{path}: {canvas.width} x {canvas.height}, {size} bytes")
    if args.preview:
        size = write_png(args.preview, draw_preview(cover, logo), with_alpha=False)
        print(f"{args.preview}: preview, {size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
