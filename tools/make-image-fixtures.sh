#!/usr/bin/env bash
# Regenerates the picture fixtures of the class library tests with ImageMagick and stores, next to
# every PNG, ImageMagick's own decoding of it as straight 8-bit RGBA (<name>.rgba), which the
# decoder tests compare against. Run it by hand after changing a variant; the results are committed.
#   tools/make-image-fixtures.sh
set -eu
REPO=$(cd "$(dirname "$0")/.." && pwd)
OUT=$REPO/tests/fixtures/png
IMG=$REPO/tests/fixtures/images
# The real ImageMagick, not whatever wrapper may sit earlier on PATH.
CONVERT=/usr/bin/convert
mkdir -p "$OUT" "$IMG"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 13 x 11 picture (odd sizes leave partial Adam7 passes and padded rows): red grows to the right,
# green downwards, blue in a pattern, alpha fading from opaque to a fifth.
$CONVERT -size 13x11 xc:black -channel R -fx 'i/(w-1)' -channel G -fx 'j/(h-1)' \
  -channel B -fx '((i*7+j*3)%11)/10' +channel \
  \( -size 11x13 gradient:white-gray20 -rotate 90 \) -alpha off -compose CopyOpacity -composite \
  -depth 16 "$work/src.png"
# The same with binary transparency: the pixels whose blue is 0 are fully transparent.
$CONVERT "$work/src.png" -alpha off -fx 'b < 0.05 ? rgb(255,0,255) : u' -transparent 'rgb(255,0,255)' \
  "$work/binary.png"

png() { # name, then ImageMagick arguments that make it from a source; FORMAT=PNG8 for palettes
  local name=$1
  shift
  for il in None PNG; do
    local file=$name
    [ "$il" = PNG ] && file=${name}_i
    $CONVERT "$@" -strip -define png:exclude-chunks=date,time -interlace "$il" "${FORMAT:-PNG}:$OUT/$file.png"
    $CONVERT "$OUT/$file.png" -depth 8 "rgba:$OUT/$file.rgba"
  done
}

# This ImageMagick writes only "none" or its adaptive choice (sub and Paeth here), so the row
# filters are rewritten: row n (of every Adam7 pass) gets filter n mod 5. ImageMagick then decodes
# the rewritten file for the expected pixels.
refilter() { # source png, destination name
  python3 - "$OUT/$1.png" "$OUT/$2.png" <<'PYEOF'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
chunks, i = [], 8
while i < len(data):
    n, = struct.unpack('>I', data[i:i + 4])
    chunks.append((data[i + 4:i + 8], data[i + 8:i + 8 + n]))
    i += 12 + n
w, h, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', chunks[0][1])
bits = depth * {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
bpp = max(1, bits // 8)
raw = zlib.decompress(b''.join(c for t, c in chunks if t == b'IDAT'))
passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
if not interlace:
    passes = [(0, 0, 1, 1)]
def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)
out, pos = bytearray(), 0
for x0, y0, dx, dy in passes:
    pw, ph = (w - x0 + dx - 1) // dx, (h - y0 + dy - 1) // dy
    if pw <= 0 or ph <= 0:
        continue
    size = (pw * bits + 7) // 8
    prev = bytearray(size)
    for row in range(ph):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + size])
        pos += 1 + size
        for k in range(size):  # undo the filter ImageMagick chose
            a = line[k - bpp] if k >= bpp else 0
            b, c = prev[k], (prev[k - bpp] if k >= bpp else 0)
            line[k] = (line[k] + [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]) & 255
        new = row % 5
        enc = bytearray(size)
        for k in range(size):
            a = line[k - bpp] if k >= bpp else 0
            b, c = prev[k], (prev[k - bpp] if k >= bpp else 0)
            enc[k] = (line[k] - [0, a, b, (a + b) // 2, paeth(a, b, c)][new]) & 255
        out += bytes([new]) + enc
        prev = line
def chunk(t, c):
    return struct.pack('>I', len(c)) + t + c + struct.pack('>I', zlib.crc32(t + c) & 0xFFFFFFFF)
body = b''.join(chunk(t, c) for t, c in chunks if t not in (b'IDAT', b'IEND'))
open(sys.argv[2], 'wb').write(data[:8] + body + chunk(b'IDAT', zlib.compress(bytes(out), 9)) + chunk(b'IEND', b''))
PYEOF
  $CONVERT "$OUT/$2.png" -depth 8 "rgba:$OUT/$2.rgba"
}
S=$work/src.png
B=$work/binary.png
ct() { echo -define png:color-type=$1 -define png:bit-depth=$2; }

png rgba8 "$S" -depth 8 $(ct 6 8)
png rgba16 "$S" $(ct 6 16)
png rgb8 "$S" -alpha off -depth 8 $(ct 2 8)
png rgb16 "$S" -alpha off $(ct 2 16)
png rgb8_trns "$B" -depth 8 $(ct 2 8)
png rgb16_trns "$B" -depth 16 $(ct 2 16)
for d in 1 2 4 8 16; do
  png grey$d "$S" -alpha off -colorspace Gray -posterize $((1 << (d < 8 ? d : 8))) -depth $d $(ct 0 $d)
done
png grey8_trns "$B" -colorspace Gray -depth 8 $(ct 0 8)
png grey4_trns "$B" -colorspace Gray -posterize 16 -depth 4 $(ct 0 4)
png greya8 "$S" -colorspace Gray -depth 8 $(ct 4 8)
png greya16 "$S" -colorspace Gray $(ct 4 16)
png pal1 "$S" -alpha off -colors 2 $(ct 3 1)
png pal2 "$S" -alpha off -colors 4 $(ct 3 2)
png pal4 "$S" -alpha off -colors 16 $(ct 3 4)
png pal8 "$S" -alpha off -colors 200 $(ct 3 8)
# Palettes with transparency: one fully transparent entry, and many levels of alpha.
FORMAT=PNG8 png pal8_trns "$B" -colors 60
png pal8_alpha "$S" -channel RGBA -posterize 3 +channel -depth 8
png pal4_alpha "$S" -channel RGBA -posterize 2 +channel -depth 8
for f in rgba8 grey2 rgb16 pal4_alpha; do
  refilter $f filters_$f
  refilter ${f}_i filters_${f}_i
done

# Animated GIF: three 8 x 6 frames with delays 10, 20, 30 (1/100 s); the second covers only a part
# and the frames are composed over each other.
$CONVERT -size 8x6 xc:red \( -size 4x3 xc:lime -repage +2+1 \) \( -size 8x6 xc:blue \) \
  -set delay '%[fx:t==0?10:(t==1?20:30)]' -dispose None -loop 0 "$IMG/anim.gif"
$CONVERT "$IMG/anim.gif" -coalesce -depth 8 "rgba:$IMG/anim.rgba"
# A JPEG of one flat colour (flat areas survive compression nearly exactly).
$CONVERT -size 16x8 xc:'rgb(200,40,90)' -quality 95 "$IMG/flat.jpg"
# A 16 x 16 icon in a 32-bit entry.
$CONVERT -size 16x16 xc:'rgb(10,120,230)' -alpha set -channel A -fx 'i<8?1:0.5' +channel \
  -define icon:auto-resize=16 "$IMG/square.ico"
# An 8-bit palette .bmp, the platform's DIB reader's job.
$CONVERT "$S" -alpha off -depth 8 -colors 16 -type Palette "BMP3:$IMG/pal.bmp"
$CONVERT "$IMG/pal.bmp" -depth 8 "rgba:$IMG/pal.rgba"

# The test programs run inside a sealed prefix that sees only the build tree, so the fixtures are
# compiled into them: one table of every file above.
python3 - "$REPO/tests/fixtures" <<'PYEOF'
import os, sys
root = sys.argv[1]
files = sorted(os.path.join(d, f)[len(root) + 1:] for d, _, fs in os.walk(root) for f in fs if not f.endswith('.inc'))
out = ['// Generated by tools/make-image-fixtures.sh from the files beside it; do not edit.', '']
for n, name in enumerate(files):
    data = open(os.path.join(root, name), 'rb').read()
    out.append('static const unsigned char FixtureBytes%d[] = {' % n)
    for i in range(0, len(data), 24):
        out.append('    ' + ', '.join(str(b) for b in data[i:i + 24]) + ',')
    out.append('};')
out.append('static const TFixtureFile FixtureFiles[] = {')
for n, name in enumerate(files):
    out.append('    {L"%s", FixtureBytes%d, sizeof FixtureBytes%d},' % (name.replace(os.sep, '/'), n, n))
out.append('};')
open(os.path.join(root, 'fixtures.inc'), 'w').write('\n'.join(out) + '\n')
PYEOF
