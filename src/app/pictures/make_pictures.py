#!/usr/bin/env python3
"""Draws the tool bar pictures and the window icon as XPM files.

Run from this folder; the .xpm files are committed, this script only
documents how they were made. Colour 'bg' is each picture's transparent
colour (the program masks it)."""

W = 22

FONT = {  # 3 x 5
    'X': ["1.1", "1.1", ".1.", "1.1", "1.1"],
    'Y': ["1.1", "1.1", ".1.", ".1.", ".1."],
    'Z': ["111", "..1", ".1.", "1..", "111"],
}


class Pic:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.px = [['bg'] * w for _ in range(h)]
        self.colours = {'bg': bg}

    def col(self, name, rgb):
        self.colours[name] = rgb

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.set(x, y, c)
                elif fill:
                    self.set(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def text(self, x, y, s, c):
        for ch in s:
            for r, row in enumerate(FONT[ch]):
                for k, v in enumerate(row):
                    if v == '1':
                        self.set(x + k, y + r, c)
            x += 4

    def xpm(self, name):
        keys = list(self.colours)
        chars = ".#abcdefghijklmnopqrstuvwxyz"
        code = {k: chars[i] for i, k in enumerate(keys)}
        out = ["/* XPM */", "static const char* const %s_xpm[] = {" % name,
               '"%d %d %d 1",' % (self.w, self.h, len(keys))]
        for k in keys:
            r, g, b = self.colours[k]
            out.append('"%s c #%02X%02X%02X",' % (code[k], r, g, b))
        rows = ['"%s"' % ''.join(code[c] for c in row) for row in self.px]
        out.append(",\n".join(rows) + "};")
        with open(name + ".xpm", "w") as f:
            f.write("\n".join(out) + "\n")


TOOL_BG = (212, 208, 200)
BLACK, WHITE = (0, 0, 0), (255, 255, 255)


def tool(name, draw):
    p = Pic(W, W, TOOL_BG)
    p.col('k', BLACK)
    p.col('w', WHITE)
    draw(p)
    p.xpm(name)


def new(p):
    p.rect(4, 2, 16, 19, 'k', 'w')
    p.line(12, 2, 16, 6, 'k')
    for y in range(3, 6):
        for x in range(13 + (y - 3), 16):
            p.set(x, y, 'bg')


def folder(p):
    p.col('y', (240, 200, 60))
    p.col('d', (170, 130, 30))
    p.rect(2, 6, 19, 18, 'd', 'y')
    p.rect(2, 4, 8, 6, 'd', 'y')


def open_(p):
    folder(p)


def import_(p):
    folder(p)
    p.col('g', (20, 150, 40))
    for i in range(5):
        p.line(8 + i, 9 + i, 8 + i, 17 - i, 'g')
    p.rect(4, 12, 8, 14, 'g', 'g')


def save(p):
    p.col('b', (40, 70, 160))
    p.col('s', (190, 190, 200))
    p.rect(3, 3, 18, 18, 'k', 'b')
    p.rect(6, 3, 15, 9, 'k', 'w')
    p.rect(7, 12, 14, 18, 'k', 's')
    p.rect(12, 13, 13, 16, 'b', 'b')


def arrow(p, left):
    p.col('g', (30, 110, 200))
    # a bent arrow: a thick arc over the top, the head at one end
    pts = [(5, 14), (5, 10), (7, 7), (10, 6), (13, 6), (16, 8), (17, 11), (17, 15)]
    for (a, b) in zip(pts, pts[1:]):
        for d in (0, 1):
            p.line(a[0], a[1] + d, b[0], b[1] + d, 'g')
    hx, hy = (5, 16) if left else (17, 16)
    for i in range(4):
        p.line(hx - 3 + i, hy - 3 + i, hx + 3 - i, hy - 3 + i, 'g')
    if not left:
        pass
    return p


def undo(p):
    arrow(p, True)


def redo(p):
    arrow(p, False)


def plane(letters, skew):
    def draw(p):
        p.col('c', (90, 150, 220))
        p.col('e', (30, 60, 120))
        # a parallelogram, skewed differently for each plane
        top, bottom = 4, 13
        for y in range(top, bottom + 1):
            off = (bottom - y) * skew // 3
            for x in range(3 + off, 14 + off):
                p.set(x, y, 'e' if y in (top, bottom) or x in (3 + off, 13 + off) else 'c')
        p.text(6, 15, letters, 'k')
    return draw


def lock(letter):
    def draw(p):
        p.col('y', (220, 180, 40))
        p.col('d', (120, 90, 10))
        p.rect(6, 3, 12, 9, 'd')
        p.rect(7, 4, 11, 9, 'd')
        p.rect(4, 9, 14, 18, 'd', 'y')
        p.text(16, 12, letter, 'k')
    return draw


def perspective(p):
    p.col('e', (30, 60, 120))
    p.line(2, 18, 19, 18, 'e')
    p.line(7, 4, 14, 4, 'e')
    p.line(2, 18, 7, 4, 'e')
    p.line(19, 18, 14, 4, 'e')
    p.line(10, 18, 10, 4, 'e')
    p.line(4, 12, 17, 12, 'e')


def orthographic(p):
    p.col('e', (30, 60, 120))
    p.rect(3, 3, 18, 18, 'e')
    p.line(10, 3, 10, 18, 'e')
    p.line(3, 10, 18, 10, 'e')


def grid(p):
    p.col('e', (90, 90, 90))
    for k in range(2, 21, 4):
        p.line(k, 2, k, 19, 'e')
        p.line(2, k, 19, k, 'e')


def cube(p, fill_top, fill_front, fill_side):
    # an isometric cube: top, front and side faces
    for y in range(4, 9):
        for x in range(4 + (8 - y), 17 - (8 - y) + (8 - y)):
            pass
    pts_top = [(4, 7), (11, 3), (18, 7), (11, 11)]
    def poly(pts, c):
        xs = [q[0] for q in pts]
        ys = [q[1] for q in pts]
        for y in range(min(ys), max(ys) + 1):
            for x in range(min(xs), max(xs) + 1):
                if inside(pts, x + 0.5, y + 0.5):
                    p.set(x, y, c)
    def inside(pts, x, y):
        c = False
        for i in range(len(pts)):
            (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % len(pts)]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                c = not c
        return c
    front = [(4, 7), (11, 11), (11, 19), (4, 15)]
    side = [(11, 11), (18, 7), (18, 15), (11, 19)]
    if fill_top:
        poly(pts_top, fill_top)
        poly(front, fill_front)
        poly(side, fill_side)
    for a, b in [((4, 7), (11, 3)), ((11, 3), (18, 7)), ((18, 7), (11, 11)), ((11, 11), (4, 7)),
                 ((4, 7), (4, 15)), ((11, 11), (11, 19)), ((18, 7), (18, 15)), ((4, 15), (11, 19)),
                 ((11, 19), (18, 15))]:
        p.line(a[0], a[1], b[0], b[1], 'k')


def textured(p):
    p.col('r', (200, 60, 50))
    p.col('o', (240, 170, 60))
    p.col('t', (150, 40, 30))
    cube(p, 'o', 'r', 't')
    for (x, y) in [(6, 10), (8, 12), (6, 13), (13, 12), (15, 10), (15, 13), (10, 5), (12, 7)]:
        p.set(x, y, 'w')
        p.set(x + 1, y, 'w')


def solid(p):
    p.col('a', (200, 200, 200))
    p.col('m', (150, 150, 150))
    p.col('z', (110, 110, 110))
    cube(p, 'a', 'm', 'z')


def wireframe(p):
    cube(p, None, None, None)
    p.line(4, 15, 11, 11, 'k')
    p.line(11, 11, 18, 15, 'k')


tool("tool_new", new)
tool("tool_open", open_)
tool("tool_save", save)
tool("tool_import", import_)
tool("tool_undo", undo)
tool("tool_redo", redo)
tool("tool_plane_xz", plane("XZ", 2))
tool("tool_plane_xy", plane("XY", 0))
tool("tool_plane_yz", plane("YZ", -2))
tool("tool_lock_x", lock("X"))
tool("tool_lock_y", lock("Y"))
tool("tool_lock_z", lock("Z"))
tool("tool_perspective", perspective)
tool("tool_orthographic", orthographic)
tool("tool_grid", grid)
tool("tool_textured", textured)
tool("tool_solid", solid)
tool("tool_wireframe", wireframe)

# The window icon: a small hull over a grid, on (0, 128, 128).
icon = Pic(32, 32, (0, 128, 128))
icon.col('k', (20, 20, 30))
icon.col('h', (170, 180, 200))
icon.col('l', (230, 235, 245))
icon.col('e', (255, 140, 40))
for y in range(10, 22):
    half = 13 - abs(y - 16) * 2
    for x in range(16 - half, 16 + half):
        icon.set(x, y, 'l' if y < 15 else 'h')
icon.line(3, 16, 29, 16, 'k')
for x in (4, 5, 26, 27):
    icon.set(x, 15, 'e')
    icon.set(x, 17, 'e')
icon.rect(13, 6, 18, 10, 'k', 'h')
icon.xpm("window_icon")
