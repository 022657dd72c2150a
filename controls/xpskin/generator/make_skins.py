#!/usr/bin/env python3
"""Draws the skin pieces of the XP-style button as 24-bit uncompressed BMPs.

Run it from anywhere; it rewrites controls/xpskin/skins/*.bmp and
controls/xpskin/skins/xpskin.qrc. The output is committed, so a build never
needs Python. Only the standard library is used.

Piece geometry (pixels):
  TOP     3 rows: border, outer rim, inner rim
  BOTTOM  3 rows: inner rim, outer rim, border
  LEFT    2 columns: border, rim        RIGHT  2 columns: rim, border
  corners 3 x 3, curved, outermost pixel white
  CENTER  the face, 15 rows
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, '..', 'skins'))

BORDER = 0x003C74
WHITE = 0xFFFFFF
# The curve of a corner, from the border end towards the white tip.
CURVE_EDGE = 0x255784   # where the straight border starts to bend
CURVE_MID = 0x164D7E    # the diagonal pixel
CURVE_SOFT = 0x557DA2   # next to the white tip, half blended

STATES = ('NORMAL', 'OVER', 'DOWN', 'FOCUS')
SILVER, DEFAULT = 'silver', 'default'

# Stored width of the stretched pieces per scheme. They are scaled to their
# rectangles, so only the heights (and the corner size) shape the look.
EDGE_WIDTH = {SILVER: 75, DEFAULT: 67}
FACE_WIDTH = {SILVER: 77, DEFAULT: 69}
FACE_ROWS = 15


def rgb(c):
    return ((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)


def mix(a, b, t):
    ra, ga, ba = rgb(a)
    rb, gb, bb = rgb(b)
    r = round(ra + (rb - ra) * t)
    g = round(ga + (gb - ga) * t)
    bl = round(ba + (bb - ba) * t)
    return (r << 16) | (g << 8) | bl


def ramp(knots, n):
    """n colours along piecewise-linear knots [(index, colour), ...]."""
    out = []
    for i in range(n):
        if i <= knots[0][0]:
            out.append(knots[0][1])
            continue
        if i >= knots[-1][0]:
            out.append(knots[-1][1])
            continue
        for (i0, c0), (i1, c1) in zip(knots, knots[1:]):
            if i0 <= i <= i1:
                out.append(mix(c0, c1, (i - i0) / (i1 - i0)))
                break
    return out


def gradient(top, bottom, n=FACE_ROWS):
    return ramp([(0, top), (n - 1, bottom)], n)


class Look:
    """The main colours of one state in one scheme."""

    def __init__(self, top, left, right, bottom, face):
        self.top_outer, self.top_inner = top
        self.left = left            # 15 colours, top to bottom
        self.right = right
        self.bottom_inner, self.bottom_outer = bottom
        self.face = face            # rows of colours (each row a list of pixels)


def face_rows(column_colours_per_row, width, first_last=None, right_shade=None):
    """Builds face rows of one colour each; optional first/last column
    colours per row and an optional darker band at the right end."""
    rows = []
    for y, c in enumerate(column_colours_per_row):
        row = [c] * width
        if right_shade is not None:
            # Warm faces darken a little towards the right rim.
            for k, t in enumerate((0.25, 0.5, 0.75)):
                row[width - 3 + k] = mix(c, right_shade[y], t)
        if first_last is not None:
            row[0] = first_last[y]
            row[-1] = first_last[y]
        rows.append(row)
    return rows


def silver_face(shift=0):
    return ramp([(2 + shift, 0xFDFDFD), (6 + shift, 0xF0F1FC),
                 (11 + shift, 0xD9DAE7), (14, 0xCDCCDF)], FACE_ROWS)


def looks():
    orange_side = gradient(0xFEDF9A, 0xF9B435)
    orange_face_edge = gradient(0xFCD279, 0xF8B535)
    blue_side = gradient(0xBAD3F5, 0x89ADE4)
    white_side = [WHITE] * FACE_ROWS
    warm = gradient(0xFCFCFB, 0xECEBE6)
    warm_right = gradient(0xF6F4F2, 0xE0DDD4)
    warm_left = gradient(0xFDFDFC, 0xECEBE6)

    fw_s, fw_d = FACE_WIDTH[SILVER], FACE_WIDTH[DEFAULT]
    silver_normal_face = face_rows(silver_face(), fw_s)
    default_normal_face = face_rows(warm, fw_d, right_shade=warm_right)

    L = {}
    L['NORMAL', SILVER] = Look((WHITE, WHITE), white_side, white_side,
                               (0xC6C5D7, 0xC6C5D7), silver_normal_face)
    L['NORMAL', DEFAULT] = Look((0xFFFFFF, 0xFEFEFE), warm_left, warm_right,
                                (0xE2DFD6, 0xD6D0C5), default_normal_face)
    over_rims = dict(top=(0xFFF0CF, 0xFDD889), left=orange_side, right=orange_side,
                     bottom=(0xF8B330, 0xE59700))
    L['OVER', SILVER] = Look(face=face_rows(silver_face(shift=2), fw_s, first_last=orange_face_edge),
                             **over_rims)
    L['OVER', DEFAULT] = Look(face=face_rows(warm, fw_d, first_last=orange_face_edge,
                                             right_shade=warm_right), **over_rims)
    L['DOWN', SILVER] = Look((WHITE, 0xACABBD), white_side, white_side, (WHITE, WHITE),
                             face_rows(gradient(0xB3B2C5, 0xFFFFFF), fw_s))
    L['DOWN', DEFAULT] = Look((0xD1CCC1, 0xDCD8CF), [0xD8D4CB] * FACE_ROWS,
                              [0xE5E4DD] * FACE_ROWS, (0xEAE9E3, 0xF2F1EE),
                              face_rows(gradient(0xE5E4DD, 0xE0E0D7), fw_d))
    focus_rims = dict(top=(0xCEE7FF, 0xBCD4F6), left=blue_side, right=blue_side,
                      bottom=(0x89ADE4, 0x6982EE))
    L['FOCUS', SILVER] = Look(face=face_rows(silver_face(), fw_s, first_last=white_side),
                              **focus_rims)
    L['FOCUS', DEFAULT] = Look(face=default_normal_face, **focus_rims)
    return L


def disabled_look():
    fill = 0xF5F4EA
    side = [fill] * FACE_ROWS
    return Look((fill, fill), side, side, (fill, fill),
                face_rows([fill] * FACE_ROWS, FACE_WIDTH[SILVER]))


def pieces(look, scheme, border=BORDER, curve=(CURVE_EDGE, CURVE_MID, CURVE_SOFT)):
    """The nine pictures of one look, keyed by piece word."""
    edge_w = EDGE_WIDTH[scheme]
    ce, cm, cs = curve
    p = {}
    p['TOP'] = [[border] * edge_w, [look.top_outer] * edge_w, [look.top_inner] * edge_w]
    p['BOTTOM'] = [[look.bottom_inner] * edge_w, [look.bottom_outer] * edge_w, [border] * edge_w]
    p['LEFT'] = [[border, look.left[y]] for y in range(FACE_ROWS)]
    p['RIGHT'] = [[look.right[y], border] for y in range(FACE_ROWS)]
    p['CENTER'] = look.face
    # Corners: white tip, three blues on the curve, the state's rims inside.
    p['LTC'] = [[WHITE, cs, ce],
                [cs, cm, look.top_outer],
                [ce, look.left[0], look.top_inner]]
    p['RTC'] = [[ce, cs, WHITE],
                [look.top_outer, cm, cs],
                [look.top_inner, look.right[0], ce]]
    p['LBC'] = [[ce, look.left[-1], look.bottom_inner],
                [cs, cm, look.bottom_outer],
                [WHITE, cs, ce]]
    p['RBC'] = [[look.bottom_inner, look.right[-1], ce],
                [look.bottom_outer, cm, cs],
                [ce, cs, WHITE]]
    return p


def bmp_bytes(rows):
    """24-bit BI_RGB bitmap, bottom-up rows padded to four bytes."""
    h = len(rows)
    w = len(rows[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for c in row:
            r, g, b = rgb(c)
            line += bytes((b, g, r))
        line += b'\0' * (stride - len(line))
        data += line
    header_size = 14 + 40
    file_header = struct.pack('<2sIHHI', b'BM', header_size + len(data), 0, 0, header_size)
    # 2835 px/m = 72 dpi, as paint programs store it; the control ignores it.
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return file_header + info + bytes(data)


def bottom_name(state, scheme):
    if scheme == SILVER:
        return state + 'BOTTOM'
    # The stored names of the warm scheme misspell three of the bottom edges;
    # the control looks them up exactly so.
    return state + ('BOTTOMN' if state == 'DOWN' else 'BUTTOMN')


def resource_name(state, word, scheme):
    if word == 'BOTTOM':
        return bottom_name(state, scheme)
    return state + word + ('N' if scheme == DEFAULT else '')


# A 3 x 5 pixel font for the palette icon's letters.
GLYPHS = {
    'X': ['X.X', 'X.X', '.X.', 'X.X', 'X.X'],
    'P': ['XX.', 'X.X', 'XX.', 'X..', 'X..'],
}


def palette_icon():
    """16 x 15: a small silver button marked XP, on the palette's grey."""
    w, h = 16, 15
    grey = 0xC0C0C0
    img = [[grey] * w for _ in range(h)]
    x0, y0, x1, y1 = 0, 2, 15, 12
    face = ramp([(y0 + 1, 0xFDFDFD), (y0 + 4, 0xF0F1FC), (y1 - 1, 0xCDCCDF)], h)
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            on_edge = x in (x0, x1) or y in (y0, y1)
            corner = (x in (x0, x1)) and (y in (y0, y1))
            if corner:
                continue
            img[y][x] = BORDER if on_edge else face[y]
    for (cx, cy) in ((x0 + 1, y0 + 1), (x1 - 1, y0 + 1), (x0 + 1, y1 - 1), (x1 - 1, y1 - 1)):
        img[cy][cx] = CURVE_SOFT
    for i, ch in enumerate('XP'):
        gx = 4 + i * 5
        for dy, line in enumerate(GLYPHS[ch]):
            for dx, bit in enumerate(line):
                if bit == 'X':
                    img[y0 + 3 + dy][gx + dx] = BORDER
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    written = []

    def save(name, rows):
        with open(os.path.join(OUT, name + '.bmp'), 'wb') as f:
            f.write(bmp_bytes(rows))
        written.append(name)

    all_looks = looks()
    for scheme in (SILVER, DEFAULT):
        for state in STATES:
            for word, rows in pieces(all_looks[state, scheme], scheme).items():
                save(resource_name(state, word, scheme), rows)

    grey_border = 0xC9C7BA
    disabled = pieces(disabled_look(), SILVER, border=grey_border,
                      curve=(grey_border, mix(grey_border, 0x8E8B7A, 0.5), mix(grey_border, WHITE, 0.5)))
    for word, rows in disabled.items():
        save('DISABLED' + word, rows)

    save('30000', palette_icon())

    qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/xpskin">']
    for name in sorted(written):
        qrc.append('    <file alias="%s">%s.bmp</file>' % (name, name))
    qrc += ['</qresource>', '</RCC>', '']
    with open(os.path.join(OUT, 'xpskin.qrc'), 'w') as f:
        f.write('\n'.join(qrc))
    print('%d bitmaps in %s' % (len(written), OUT), file=sys.stderr)


if __name__ == '__main__':
    main()
