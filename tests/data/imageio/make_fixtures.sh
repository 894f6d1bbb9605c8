#!/bin/bash
# Makes the PNG and TIFF fixtures of tests/imageio with other programs than ours: Pillow
# (/usr/bin/python3) draws each picture and writes it as BMP (the reference) and PNG/TIFF,
# libtiff's tiffcp recompresses, tiles and splits planes, tiffset relabels, ImageMagick writes
# what Pillow cannot (interlaced and 16-bit colour PNG). Run it in this folder; the files are
# committed, so the test suite needs none of these programs.
set -euo pipefail
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
from PIL import Image

W, H = 37, 23  # an odd width: rows end inside a byte and need padding

def bw():
    im = Image.new("1", (W, H), 1)
    for y in range(H):
        for x in range(W):
            if x == y or x == 2 * y - 5 or y == 11 or (x * x + 3 * y) % 13 == 0:
                im.putpixel((x, y), 0)
    return im

def grey():
    im = Image.new("L", (W, H))
    for y in range(H):
        for x in range(W):
            im.putpixel((x, y), (x * 7 + y * 11) % 256)
    return im

def rgb():
    im = Image.new("RGB", (W, H))
    for y in range(H):
        for x in range(W):
            im.putpixel((x, y), (x * 6 % 256, y * 11 % 256, (x + y) * 3 % 256))
    return im

def pal():
    im = Image.new("P", (W, H))
    colours = []
    for i in range(16):
        colours += [i * 16, 255 - i * 13, (i * 37) % 256]
    im.putpalette(colours + [0] * (768 - len(colours)))
    for y in range(H):
        for x in range(W):
            im.putpixel((x, y), (x // 3 + y // 2) % 16)
    return im

b, g, c, p = bw(), grey(), rgb(), pal()
b.save("bw.bmp"); g.save("grey.bmp"); c.save("rgb.bmp"); p.save("pal.bmp")
b.save("bw.png"); g.save("grey.png"); c.save("rgb.png"); p.save("pal.png")
p.save("pal4.png", bits=4)
# A palette with transparent entries 0 to 2: those entries become white, the rest stay.
p.save("pal-trns.png", transparency=bytes([0, 0, 0] + [255] * 13))
q = p.copy()
q.putpalette([255] * 9 + p.getpalette()[9:])
q.save("pal-trns-on-white.bmp")
b.save("bw-raw.tif", compression="raw")
g.save("grey-raw.tif", compression="raw")
c.save("rgb-raw.tif", compression="raw")
p.save("pal-raw.tif", compression="raw")

# 16-bit grey: every 8-bit value v as v * 257, which scales back to v exactly.
g16 = Image.new("I;16", (W, H))
for y in range(H):
    for x in range(W):
        g16.putpixel((x, y), g.getpixel((x, y)) * 257)
g16.save("grey16.png")
g16.save("grey16.tif")

# Transparency: every third pixel fully transparent (white once on white), the rest opaque.
rgba = c.convert("RGBA")
la = g.convert("LA")
flat_rgb, flat_grey = c.copy(), g.copy()
for y in range(H):
    for x in range(W):
        if (x + y) % 3 == 0:
            rgba.putpixel((x, y), (10, 20, 30, 0))
            la.putpixel((x, y), (40, 0))
            flat_rgb.putpixel((x, y), (255, 255, 255))
            flat_grey.putpixel((x, y), 255)
rgba.save("rgba.png"); la.save("grey-alpha.png")
rgba.save("rgba.tif", compression="tiff_lzw")
flat_rgb.save("rgba-on-white.bmp"); flat_grey.save("grey-alpha-on-white.bmp")

# Min-is-white: the inverted values, relabelled below, are the original picture.
Image.eval(g, lambda v: 255 - v).save("grey-miniswhite.tif", compression="raw")
Image.eval(b.convert("L"), lambda v: 255 - v).convert("1").save("bw-miniswhite-raw.tif", compression="raw")
b.transpose(Image.FLIP_LEFT_RIGHT).save("bw-page2-raw.tif", compression="raw")
PY
tiffset -s 262 0 grey-miniswhite.tif
tiffset -s 262 0 bw-miniswhite-raw.tif
tiffcp -c g4 bw-miniswhite-raw.tif bw-miniswhite-g4.tif
tiffcp -c none bw-miniswhite-raw.tif bw-miniswhite-none.tif
for c in none packbits lzw zip g3 g4; do tiffcp -c $c bw-raw.tif bw-$c.tif; done
tiffcp -c g3:2d bw-raw.tif bw-g3-2d.tif
tiffcp -c g4 -r 5 bw-raw.tif bw-g4-strips.tif
tiffcp -c g4 -t -w 16 -l 16 bw-raw.tif bw-g4-tiles.tif
tiffcp -c packbits -t -w 16 -l 16 bw-raw.tif bw-packbits-tiles.tif
tiffcp -c g4 bw-raw.tif bw-page2-raw.tif bw-two-pages.tif
for c in packbits lzw zip; do tiffcp -c $c grey-raw.tif grey-$c.tif; tiffcp -c $c rgb-raw.tif rgb-$c.tif; tiffcp -c $c pal-raw.tif pal-$c.tif; done
tiffcp -c lzw -t -w 16 -l 16 grey-raw.tif grey-lzw-tiles.tif
tiffcp -c zip -t -w 32 -l 16 rgb-raw.tif rgb-zip-tiles.tif
tiffcp -c lzw -t -w 16 -l 16 pal-raw.tif pal-lzw-tiles.tif
tiffcp -c lzw -p separate -r 4 rgb-raw.tif rgb-lzw-separate.tif
tiffcp -c zip -p separate -t -w 16 -l 16 rgb-raw.tif rgb-zip-separate-tiles.tif
tiffcp -c lzw -r 3 grey16.tif grey16-lzw.tif
# A kind that is not read: four samples labelled as CMYK ink.
cp rgba.tif cmyk-label.tif && tiffset -s 262 5 cmyk-label.tif
rm -f bw-raw.tif bw-miniswhite-raw.tif bw-page2-raw.tif grey-raw.tif pal-raw.tif rgb-raw.tif
if command -v convert > /dev/null && convert -version 2>&1 | grep -q ImageMagick; then
    convert rgb.png -interlace PNG rgb-interlaced.png
    convert rgb.png -depth 16 PNG48:rgb16.png
    convert rgb.png -depth 16 -compress lzw rgb16.tif
fi
ls -l
