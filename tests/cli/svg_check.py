# Checks an SVG file rastovec-cli wrote against the ARC file of the same conversion:
#   svg_check.py SVG ARC WIDTH HEIGHT [PNG]
# The SVG must parse as XML, have the picture's size as width, height and viewBox, and hold one
# <polyline> per ARC polyline, in file order, with the ARC's points and the id "line-N". With
# PNG (rsvg-convert's rendering of the SVG), every inked pixel must lie within 2 pixels of a
# traced line, and ink must be found within 1 pixel of nearly every point along the lines.
# Prints "ok" and exits 0, or prints what is wrong and exits 1.
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SVG_NS = "{http://www.w3.org/2000/svg}"


def fail(message):
    print(message)
    sys.exit(1)


def read_arc(path):
    lines, current = [], None
    for raw in open(path, encoding="ascii").read().splitlines():
        text = raw.strip()
        if text == "END":
            if current is None:
                break
            lines.append(current)
            current = None
        elif current is None:
            current = (int(text), [])
        else:
            x, y = text.split(",")
            current[1].append((float(x), float(y)))
    return lines


def decode_png(path):
    """The alpha channel (or grey darkness) of an 8-bit PNG as rows of 0 ... 255 ink."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        fail("unexpected PNG layout %r" % (header,))
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if colour in (4, 6):  # black ink on a transparent canvas: the alpha is the ink
            rows.append([line[x * channels + channels - 1] for x in range(width)])
        else:
            rows.append([255 - line[x * channels] for x in range(width)])
    return width, height, rows


def samples_along(points, step=0.25):
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        n = max(1, int(max(abs(x1 - x0), abs(y1 - y0)) / step))
        for k in range(n + 1):
            yield x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n


def main():
    svg_path, arc_path, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    root = ET.parse(svg_path).getroot()
    if root.tag != SVG_NS + "svg":
        fail("root element is %s" % root.tag)
    for name, value in (("width", str(width)), ("height", str(height)), ("viewBox", "0 0 %d %d" % (width, height))):
        if root.get(name) != value:
            fail("%s is %r, not %r" % (name, root.get(name), value))
    elements = list(root)
    arc = read_arc(arc_path)
    if len(elements) != len(arc) or not arc:
        fail("%d elements for %d polylines" % (len(elements), len(arc)))
    for element, (nid, points) in zip(elements, arc):
        if element.tag != SVG_NS + "polyline" or element.get("id") != "line-%d" % nid:
            fail("element %s id %r for polyline %d" % (element.tag, element.get("id"), nid))
        if element.get("fill") != "none" or element.get("stroke-width") != "1":
            fail("line-%d is not an unfilled one-pixel stroke" % nid)
        drawn = [tuple(float(v) for v in pair.split(",")) for pair in element.get("points").split()]
        if len(drawn) != len(points) or any(abs(a - b) > 0.01 for p, q in zip(drawn, points) for a, b in zip(p, q)):
            fail("line-%d: points %r are not the ARC's %r" % (nid, drawn[:4], points[:4]))
    if len(sys.argv) < 6:
        print("ok")
        return
    png_width, png_height, ink = decode_png(sys.argv[5])
    if (png_width, png_height) != (width, height):
        fail("rendered %dx%d" % (png_width, png_height))
    near = set()
    for _, points in arc:
        for x, y in samples_along(points):
            for dy in range(-3, 3):
                for dx in range(-3, 3):
                    px, py = int(x) + dx, int(y) + dy
                    if (px + 0.5 - x) ** 2 + (py + 0.5 - y) ** 2 <= 2.5 ** 2:
                        near.add((px, py))
    inked = [(x, y) for y in range(height) for x in range(width) if ink[y][x] >= 64]
    stray = [p for p in inked if p not in near]
    if not inked or stray:
        fail("%d inked pixels, %d away from every line, first %r" % (len(inked), len(stray), stray[:5]))
    total = missed = 0
    for _, points in arc:
        if len(points) < 2:
            continue
        for x, y in samples_along(points, 1.0):
            total += 1
            if max(ink[py][px] for py in range(max(0, int(y) - 1), min(height, int(y) + 2))
                   for px in range(max(0, int(x) - 1), min(width, int(x) + 2))) < 64:
                missed += 1
    if total == 0 or missed > total // 100:
        fail("no ink at %d of %d points along the lines" % (missed, total))
    print("ok")


main()
