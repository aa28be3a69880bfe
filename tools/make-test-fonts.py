#!/usr/bin/python3
# Makes the fonts of the test prefix into the folder given as the first argument:
#   TestIcons.ttf     family "Segoe Fluent Icons": one plain vector shape per code point the
#                     framework and the window draw, each distinct, so pixel tests can tell them apart
#   TestSegoeUI.ttf, TestSegoeUIBold.ttf, TestSemibold.ttf
#                     "Segoe UI" regular and bold and "Segoe UI Semibold": Open Sans reshaped to the
#                     metrics of Segoe UI that the JSON file given as the second argument lists (as
#                     tools/font-metrics.mjs takes them from @capsizecss/metrics)
# Text-driven layout (word wrap, heading widths, line heights) depends on a face's metrics, not on
# its outlines; Open Sans is the free face closest to Segoe UI in proportions and the only one
# here with all three weights, so each weight is scaled to Segoe UI's vertical metrics and its
# English-weighted average advance.
import json
import math
import sys
import unicodedata

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.recordingPen import DecomposingRecordingPen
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


OPEN_SANS = '/usr/share/fonts/truetype/open-sans/OpenSans-%s.ttf'

# The English character frequencies by which @capsizecss/unpack weights advances into the
# average width it reports (its "latin" subset); the same sum here makes the scaled face meet
# that package's figure.
LATIN_WEIGHTS = {
    '0': .0053, '1': .0023, '2': .0026, '3': .001, '4': .0008, '5': .0015, '6': .0007, '7': .0005, '8': .0007,
    '9': .0006, ',': .0083, ' ': .154, 't': .0672, 'h': .0351, 'e': .0922, 'o': .0571, 'f': .017, 'P': .0023,
    'p': .0163, 'l': .0304, "'": .0014, 's': .0469, 'R': .0015, 'u': .0207, 'b': .0114, 'i': .0588, 'c': .0232,
    'C': .0031, 'n': .0578, 'a': .0668, 'd': .0298, 'y': .0123, 'w': .011, 'B': .002, 'r': .0526, 'z': .0011,
    'G': .0011, 'j': .0009, 'T': .0041, '.': .0079, 'L': .0012, 'k': .0046, 'm': .0181, ']': .0007, 'J': .0009,
    'F': .0015, 'v': .0076, 'g': .0155, 'A': .004, 'N': .0014, '-': .0018, 'H': .0013, 'D': .0013, 'M': .0025,
    'I': .0022, 'E': .0011, '"': .0012, 'S': .0041, '(': .001, ')': .001, 'x': .0025, 'W': .0012, 'Q': .0001,
    'Y': .0003, 'q': .0008, 'V': .0005, 'á': .0001, 'K': .0007, 'U': .0016, '=': .0007, '[': .0021, 'O': .0009,
    'é': .0001, '$': .0002, ':': .0008, '|': .0038, '/': .0001, '%': .0001, 'Z': .0002, ';': .0001, 'X': .0001,
}


def average_width(advances, cmap):
    return sum(advances[cmap[ord(c)]] * weight for c, weight in LATIN_WEIGHTS.items())


def vertical_maps(font, metrics):
    # Capitals, figures and signs scale to Segoe UI's cap height. Lower-case letters scale to its
    # x-height, and what rises above it (ascenders, accents) or hangs below the line keeps its
    # length, so no letter's bowl is stretched and the two heights of a line are Segoe UI's.
    cap = metrics['capHeight'] / font['OS/2'].sCapHeight
    x_height, target = font['OS/2'].sxHeight, metrics['xHeight']

    def lower(y):
        return y if y <= 0 else y * target / x_height if y <= x_height else y - (x_height - target)

    return (lambda y: y * cap), lower


def reshaped(outline, x_of, y_of):
    pen = TTGlyphPen(None)
    for operator, points in outline:
        moved = [None if p is None else (round(x_of(p[0])), round(y_of(p[1]))) for p in points]
        getattr(pen, operator)(*moved)
    return pen.glyph()


def stand_in(source, path, family, style, weight, metrics):
    font = TTFont(source)
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    order = font.getGlyphOrder()
    lower_case = {name for code, name in cmap.items() if unicodedata.category(chr(code)) == 'Ll'}
    capital_y, lower_y = vertical_maps(font, metrics)

    # One horizontal factor for the whole face; further passes take out what the rounding of every
    # advance to whole units added to the average.
    advances = {name: glyphs[name].width for name in order}

    def rounded(factor):
        return {name: round(width * factor) for name, width in advances.items()}

    target = metrics['xWidthAvg']
    factor = target / average_width(advances, cmap)
    for _ in range(3):
        factor *= target / average_width(rounded(factor), cmap)
    scaled = rounded(factor)

    glyf = font['glyf']
    for name in order:
        pen = DecomposingRecordingPen(glyphs)
        glyphs[name].draw(pen)
        glyf[name] = reshaped(pen.value, lambda x: x * factor, lower_y if name in lower_case else capital_y)
    # Every glyph is its own outline now, and the hinting programs and kerning were made for the
    # old outlines and advances; GDI lays text out without either.
    for tag in ('fpgm', 'prep', 'cvt ', 'DSIG', 'kern', 'GPOS', 'hdmx', 'LTSH', 'VDMX'):
        if tag in font:
            del font[tag]
    hmtx = font['hmtx']
    for name in order:
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        hmtx[name] = (scaled[name], glyph.xMin if glyph.numberOfContours else 0)

    ascent, descent, gap = metrics['ascent'], -metrics['descent'], metrics['lineGap']
    assert font['head'].unitsPerEm == metrics['unitsPerEm'], 'the face and Segoe UI share their em'
    font['head'].macStyle = 1 if style == 'Bold' else 0
    hhea = font['hhea']
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, -descent, gap
    os2 = font['OS/2']
    os2.usWinAscent, os2.usWinDescent = ascent, descent
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -descent, gap
    post = font['post']
    for table, field in ((post, 'underlinePosition'), (post, 'underlineThickness'), (os2, 'yStrikeoutPosition'),
                         (os2, 'yStrikeoutSize')):
        setattr(table, field, round(capital_y(getattr(table, field))))
    os2.sCapHeight, os2.sxHeight = metrics['capHeight'], metrics['xHeight']
    os2.usWeightClass = weight
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | (0b100000 if style == 'Bold' else 0b1000000)
    os2.fsType = 0
    os2.recalcAvgCharWidth(font)

    names = font['name']
    for record in list(names.names):
        if record.nameID in (1, 2, 3, 4, 6, 16, 17, 21, 22):  # typographic families would group it with Open Sans
            names.removeNames(nameID=record.nameID)
    full = family if style == 'Regular' else family + ' ' + style
    for nameID, value in {1: family, 2: style, 3: full + ' test stand-in', 4: full,
                          6: full.replace(' ', '')}.items():
        names.setName(value, nameID, 3, 1, 0x409)
        names.setName(value, nameID, 1, 0, 0)
    font.save(path)


if __name__ == '__main__':
    out = sys.argv[1]
    with open(sys.argv[2]) as file:
        segoe = json.load(file)
    icon_font(out + '/TestIcons.ttf')
    stand_in(OPEN_SANS % 'Regular', out + '/TestSegoeUI.ttf', 'Segoe UI', 'Regular', 400, segoe['400'])
    stand_in(OPEN_SANS % 'Semibold', out + '/TestSemibold.ttf', 'Segoe UI Semibold', 'Regular', 600, segoe['600'])
    stand_in(OPEN_SANS % 'Bold', out + '/TestSegoeUIBold.ttf', 'Segoe UI', 'Bold', 700, segoe['700'])
