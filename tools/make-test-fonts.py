#!/usr/bin/python3
# Makes the fonts of the test prefix into the folder given as the first argument:
#   TestIcons.ttf     family "Segoe Fluent Icons": one plain vector shape per code point the
#                     framework and the window draw, each distinct, so pixel tests can tell them apart
#   TestSemibold.ttf  family "Segoe UI Semibold": DejaVu Sans Bold under that name, weight 600
#   TestBold.ttf      family "Segoe UI Bold": DejaVu Sans Bold under that name
# A font replacement can only lend a family, and the regular face of "DejaVu Sans" is what it lends;
# headings need the bold outlines under the heading's own family name.
import math
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

EM = 2048
ASCENT = 1792
DESCENT = 256
# Every shape is laid out in the square (0, -256) .. (2048, 1792), centred on the line's middle.
CX, CY = 1024, 768
HALF = 800  # half the side of a shape's box
LINE = 170  # width of a drawn stroke


def area(points):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1])) / 2


def contour(points, hole=False):
    # TrueType fills clockwise contours and cuts counter-clockwise ones out of them.
    clockwise = area(points) < 0
    return list(reversed(points)) if clockwise == hole else points


def box(x0, y0, x1, y1, hole=False):
    return contour([(x0, y0), (x0, y1), (x1, y1), (x1, y0)], hole)


def circle(cx, cy, r, hole=False, n=48):
    return contour([(cx + r * math.cos(2 * math.pi * k / n), cy + r * math.sin(2 * math.pi * k / n)) for k in range(n)],
                   hole)


def ring(cx, cy, r, width=LINE):
    return [circle(cx, cy, r), circle(cx, cy, r - width, hole=True)]


def frame(x0, y0, x1, y1, width=LINE):
    return [box(x0, y0, x1, y1), box(x0 + width, y0 + width, x1 - width, y1 - width, hole=True)]


def stroke(points, width=LINE):
    # A polyline as overlapping filled pieces (the non-zero rule joins them), round at every joint.
    shapes = []
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        length = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
        shapes.append(contour([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]))
    for x, y in points:
        shapes.append(circle(x, y, width / 2, n=16))
    return shapes


def star(cx, cy, outer, inner):
    return [contour([(cx + (outer if k % 2 == 0 else inner) * math.sin(math.pi * k / 5),
                      cy + (outer if k % 2 == 0 else inner) * math.cos(math.pi * k / 5)) for k in range(10)])]


L, R, B, T = CX - HALF, CX + HALF, CY - HALF, CY + HALF
CHECK = [(CX - 420, CY), (CX - 120, CY - 300), (CX + 450, CY + 330)]

# What each glyph shows, roughly after its role: boxes of the check box, chevrons, marks, symbols.
GLYPHS = {
    0xE003: frame(L, B, R, T),                                                   # empty box
    0xE005: frame(L, B, R, T) + stroke(CHECK),                                   # checked box
    0xE101: stroke([(L + 100, CY), (R - 150, CY)]) + stroke([(CX + 100, T - 200), (R - 150, CY), (CX + 100, B + 200)]),
    0xE107: frame(L + 200, B, R - 200, T - 300) + [box(L + 50, T - 170, R - 50, T)] + [box(CX - 60, B + 250, CX + 60, T - 550)],
    0xE70D: stroke([(L + 150, CY + 300), (CX, CY - 300), (R - 150, CY + 300)]),  # chevron down
    0xE734: star(CX, CY, HALF, HALF * 0.42),                                     # star
    0xE73B: [box(L, B, R, T)],                                                   # filled box
    0xE73C: [box(CX - 420, CY - 90, CX + 420, CY + 90)],                         # dash
    0xE73E: stroke(CHECK),                                                       # check mark
    0xE74E: frame(L, B, R, T) + [box(CX - 400, T - 450, CX + 400, T)] + [box(CX - 300, B + 170, CX + 300, CY - 100)],  # save
    0xE76C: stroke([(CX - 300, T - 150), (CX + 300, CY), (CX - 300, B + 150)]),  # chevron right
    0xE790: ring(CX, CY, HALF) + [circle(CX - 330, CY + 200, 130), circle(CX + 330, CY + 200, 130),
                                  circle(CX, CY - 330, 130)],                    # colours
    0xE8C8: frame(L, B, CX + 300, CY + 300) + frame(CX - 300, CY - 300, R, T),   # copy
    0xE8E5: frame(L, B, R, T - 300) + [box(L, T - 300, CX - 100, T)],             # open (a folder)
    0xE915: [circle(CX, CY, 360)],                                               # radio bullet
    0xEA39: ring(CX, CY, HALF) + stroke([(CX - 330, CY - 330), (CX + 330, CY + 330)])
            + stroke([(CX - 330, CY + 330), (CX + 330, CY - 330)]),              # circled cross
    0xEA3A: ring(CX, CY, HALF),                                                  # circle
    0xECE4: [contour([(CX + HALF * math.cos(math.pi * (2 * k + 1) / 8), CY + HALF * math.sin(math.pi * (2 * k + 1) / 8))
                      for k in range(8)])] + [box(CX - 400, CY - 90, CX + 400, CY + 90, hole=True)],  # stop sign
    0xF259: frame(L, B + 150, R, T - 150) + [box(L, T - 450, R, T - 150)] + [box(L + 300, B + 400, CX, CY)],  # window
}


def glyph(shapes):
    pen = TTGlyphPen(None)
    for points in shapes:
        pen.moveTo(tuple(round(v) for v in points[0]))
        for point in points[1:]:
            pen.lineTo(tuple(round(v) for v in point))
        pen.closePath()
    return pen.glyph()


def icon_font(path):
    order = ['.notdef', 'space'] + ['uni%04X' % code for code in GLYPHS]
    builder = FontBuilder(EM, isTTF=True)
    builder.setupGlyphOrder(order)
    cmap = {0x20: 'space'}
    cmap.update({code: 'uni%04X' % code for code in GLYPHS})
    builder.setupCharacterMap(cmap)
    shapes = {'.notdef': frame(200, 0, 1200, 1400, 80), 'space': []}
    shapes.update({'uni%04X' % code: outline for code, outline in GLYPHS.items()})
    builder.setupGlyf({name: glyph(outline) for name, outline in shapes.items()})
    builder.setupHorizontalMetrics({name: (EM, round(min((x for points in shapes[name] for x, _ in points), default=0)))
                                    for name in order})
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable({'familyName': 'Segoe Fluent Icons', 'styleName': 'Regular',
                            'uniqueFontIdentifier': 'Segoe Fluent Icons test stand-in',
                            'fullName': 'Segoe Fluent Icons', 'psName': 'SegoeFluentIcons',
                            'version': 'Version 1.0'})
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0, usWinAscent=ASCENT,
                     usWinDescent=DESCENT, fsType=0, achVendID='TEST', usWeightClass=400,
                     ulUnicodeRange1=1, ulCodePageRange1=1)
    builder.setupPost()
    builder.save(path)


def renamed_copy(source, path, family, weight, bold):
    font = TTFont(source)
    names = font['name']
    for record in list(names.names):
        if record.nameID in (16, 17, 21, 22):  # typographic families would group it back with DejaVu
            names.removeNames(nameID=record.nameID)
    style = 'Bold' if bold else 'Regular'
    for nameID, value in {1: family, 2: style, 3: family + ' test stand-in', 4: family,
                          6: family.replace(' ', '')}.items():
        names.setName(value, nameID, 3, 1, 0x409)
        names.setName(value, nameID, 1, 0, 0)
    os2 = font['OS/2']
    os2.usWeightClass = weight
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | (0b100000 if bold else 0b1000000)
    font['head'].macStyle = 1 if bold else 0
    font.save(path)


if __name__ == '__main__':
    out = sys.argv[1]
    bold = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'
    icon_font(out + '/TestIcons.ttf')
    renamed_copy(bold, out + '/TestSemibold.ttf', 'Segoe UI Semibold', 600, False)
    renamed_copy(bold, out + '/TestBold.ttf', 'Segoe UI Bold', 700, True)
