#!/usr/bin/env python3
"""Draw the teaching diagrams of the sample bank.

Each diagram is written as SVG by plain code below and converted to PNG with
rsvg-convert (Debian package librsvg2-bin). The PNGs are committed, so a build
never needs this script; run it again after changing a drawing:

    python3 backend/content/tools/draw_images.py [--svg-dir=DIR] [name.png ...]

Names limit the run to those diagrams; --svg-dir also keeps the SVG sources.

Only the Python standard library is used. All diagrams are 800 x 500.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "sample", "images"))
W, H = 800, 500
FONT = "DejaVu Sans, Noto Sans, Liberation Sans, sans-serif"

INK = "#1f2328"
MUTED = "#57606a"
MAROON = "#7a1f35"
BLUE = "#2f6db3"
TEAL = "#1d7f74"
GOLD = "#b7791f"
ROSE = "#c2416b"
GREEN = "#2f7d32"
RED = "#c62828"
PALE_BLUE = "#dbe8f6"
PALE_TEAL = "#d6efec"
PALE_GOLD = "#f8ecd2"
PALE_ROSE = "#f8dfe7"
PALE_GREY = "#eef0f2"


def esc(text):
    return (str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;"))


class Svg:
    def __init__(self, title):
        self.parts = []
        self.rect(0, 0, W, H, fill="#ffffff")
        self.text(W / 2, 34, title, size=22, weight="bold", anchor="middle", fill=MAROON)

    def add(self, s):
        self.parts.append(s)

    def rect(self, x, y, w, h, fill="none", stroke="none", sw=1.5, rx=0, dash=None, opacity=None):
        extra = f' stroke-dasharray="{dash}"' if dash else ""
        if opacity is not None:
            extra += f' fill-opacity="{opacity}"'
        self.add(f'<rect x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{h:.1f}" rx="{rx}" '
                 f'fill="{fill}" stroke="{stroke}" stroke-width="{sw}"{extra}/>')

    def line(self, x1, y1, x2, y2, stroke=INK, sw=2, dash=None, arrow=False, arrow_start=False):
        extra = f' stroke-dasharray="{dash}"' if dash else ""
        if arrow:
            extra += f' marker-end="url(#arrow-{self._marker(stroke)})"'
        if arrow_start:
            extra += f' marker-start="url(#arrowstart-{self._marker(stroke)})"'
        self.add(f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{x2:.1f}" y2="{y2:.1f}" '
                 f'stroke="{stroke}" stroke-width="{sw}" stroke-linecap="round"{extra}/>')

    def _marker(self, colour):
        name = colour.lstrip("#")
        if not hasattr(self, "_markers"):
            self._markers = {}
        self._markers[name] = colour
        return name

    def path(self, d, stroke=INK, sw=2, fill="none", dash=None, opacity=None):
        extra = f' stroke-dasharray="{dash}"' if dash else ""
        if opacity is not None:
            extra += f' fill-opacity="{opacity}"'
        self.add(f'<path d="{d}" stroke="{stroke}" stroke-width="{sw}" fill="{fill}" '
                 f'stroke-linejoin="round" stroke-linecap="round"{extra}/>')

    def poly(self, pts, stroke=INK, sw=2, fill="none", closed=True, opacity=None, dash=None):
        d = "M " + " L ".join(f"{x:.1f},{y:.1f}" for x, y in pts) + (" Z" if closed else "")
        self.path(d, stroke=stroke, sw=sw, fill=fill, opacity=opacity, dash=dash)

    def circle(self, cx, cy, r, fill="none", stroke=INK, sw=2):
        self.add(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r:.1f}" fill="{fill}" '
                 f'stroke="{stroke}" stroke-width="{sw}"/>')

    def ellipse(self, cx, cy, rx, ry, fill="none", stroke=INK, sw=2):
        self.add(f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" fill="{fill}" '
                 f'stroke="{stroke}" stroke-width="{sw}"/>')

    def text(self, x, y, s, size=15, fill=INK, anchor="start", weight="normal", italic=False, rotate=None):
        style = ' font-style="italic"' if italic else ""
        rot = f' transform="rotate({rotate} {x:.1f} {y:.1f})"' if rotate is not None else ""
        self.add(f'<text x="{x:.1f}" y="{y:.1f}" font-family="{FONT}" font-size="{size}" '
                 f'fill="{fill}" text-anchor="{anchor}" font-weight="{weight}"{style}{rot}>{esc(s)}</text>')

    def lines(self, x, y, rows, size=15, gap=None, **kw):
        gap = gap or size * 1.3
        for i, row in enumerate(rows):
            self.text(x, y + i * gap, row, size=size, **kw)

    def box(self, x, y, w, h, label, fill=PALE_GREY, stroke=INK, size=15, weight="normal", sub=None):
        self.rect(x, y, w, h, fill=fill, stroke=stroke, rx=8)
        if sub:
            self.text(x + w / 2, y + h / 2 - 3, label, size=size, anchor="middle", weight=weight)
            self.text(x + w / 2, y + h / 2 + size, sub, size=size - 3, anchor="middle", fill=MUTED)
        else:
            self.text(x + w / 2, y + h / 2 + size * 0.35, label, size=size, anchor="middle", weight=weight)

    def footer(self, s):
        self.text(W / 2, H - 14, s, size=12, fill=MUTED, anchor="middle")

    def svg(self):
        defs = []
        for name, colour in getattr(self, "_markers", {}).items():
            defs.append(f'<marker id="arrow-{name}" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" '
                        f'markerHeight="7" orient="auto"><path d="M0,0 L10,5 L0,10 z" fill="{colour}"/></marker>')
            defs.append(f'<marker id="arrowstart-{name}" viewBox="0 0 10 10" refX="1" refY="5" markerWidth="7" '
                        f'markerHeight="7" orient="auto"><path d="M10,0 L0,5 L10,10 z" fill="{colour}"/></marker>')
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">'
                f'<defs>{"".join(defs)}</defs>' + "\n".join(self.parts) + "</svg>\n")


class Plot:
    """Maps data coordinates to a rectangle of the drawing and draws axes."""

    def __init__(self, svg, x0, y0, x1, y1, xr, yr):
        self.s, self.x0, self.y0, self.x1, self.y1, self.xr, self.yr = svg, x0, y0, x1, y1, xr, yr

    def px(self, x):
        return self.x0 + (x - self.xr[0]) / (self.xr[1] - self.xr[0]) * (self.x1 - self.x0)

    def py(self, y):
        return self.y1 - (y - self.yr[0]) / (self.yr[1] - self.yr[0]) * (self.y1 - self.y0)

    def axes(self, xlabel, ylabel, xticks=(), yticks=(), grid=True):
        s = self
        for t in xticks:
            if grid:
                s.s.line(s.px(t), s.y0, s.px(t), s.y1, stroke="#e3e6ea", sw=1)
            s.s.line(s.px(t), s.y1, s.px(t), s.y1 + 6, sw=1.5)
            s.s.text(s.px(t), s.y1 + 22, fmt_num(t), size=13, anchor="middle", fill=MUTED)
        for t in yticks:
            if grid:
                s.s.line(s.x0, s.py(t), s.x1, s.py(t), stroke="#e3e6ea", sw=1)
            s.s.line(s.x0 - 6, s.py(t), s.x0, s.py(t), sw=1.5)
            s.s.text(s.x0 - 10, s.py(t) + 5, fmt_num(t), size=13, anchor="end", fill=MUTED)
        s.s.line(s.x0, s.y1, s.x1, s.y1, sw=2)
        s.s.line(s.x0, s.y1, s.x0, s.y0, sw=2)
        s.s.text((s.x0 + s.x1) / 2, s.y1 + 44, xlabel, size=15, anchor="middle")
        s.s.text(s.x0 - 52, (s.y0 + s.y1) / 2, ylabel, size=15, anchor="middle", rotate=-90)

    def curve(self, f, a, b, n=200, **kw):
        pts = [(self.px(a + (b - a) * i / n), self.py(f(a + (b - a) * i / n))) for i in range(n + 1)]
        self.s.poly(pts, closed=False, **kw)


def fmt_num(v):
    return str(int(v)) if float(v).is_integer() else f"{v:g}"


# ---------------------------------------------------------------- diagrams

def fluid_compartments():
    s = Svg("Body fluid compartments (70 kg adult)")
    s.text(400, 60, "Total body water ≈ 60% of body weight = 42 L", size=17, anchor="middle")
    x, y, h, total = 50, 124, 110, 700
    icf, isf, pl = total * 28 / 42, total * 10.5 / 42, total * 3.5 / 42
    s.rect(x, y, icf, h, fill=PALE_BLUE, stroke=BLUE, sw=2)
    s.rect(x + icf, y, isf, h, fill=PALE_TEAL, stroke=TEAL, sw=2)
    s.rect(x + icf + isf, y, pl, h, fill=PALE_ROSE, stroke=ROSE, sw=2)
    s.text(x + icf / 2, y + 52, "Intracellular fluid", size=18, anchor="middle", weight="bold", fill=BLUE)
    s.text(x + icf / 2, y + 80, "28 L  (⅔ of body water)", size=16, anchor="middle")
    s.text(x + icf + isf / 2, y + 52, "Interstitial", size=16, anchor="middle", weight="bold", fill=TEAL)
    s.text(x + icf + isf / 2, y + 80, "10.5 L", size=16, anchor="middle")
    s.text(x + icf + isf + pl / 2, y + 52, "Plasma", size=13, anchor="middle", weight="bold", fill=ROSE)
    s.text(x + icf + isf + pl / 2, y + 80, "3.5 L", size=14, anchor="middle")
    # boundaries
    s.line(x + icf, y - 10, x + icf, y + h + 10, stroke=INK, sw=3)
    s.line(x + icf + isf, y - 10, x + icf + isf, y + h + 10, stroke=INK, sw=3, dash="6 4")
    s.text(x + icf, y + h + 30, "cell membrane", size=13, anchor="middle", fill=MUTED)
    s.text(x + icf + isf, y + h + 48, "capillary wall", size=13, anchor="middle", fill=MUTED)
    # ECF bracket
    ex0, ex1 = x + icf, x + total
    s.path(f"M {ex0},{y - 18} L {ex0},{y - 28} L {ex1},{y - 28} L {ex1},{y - 18}", sw=2, stroke=TEAL)
    s.text((ex0 + ex1) / 2, y - 36, "Extracellular fluid 14 L (⅓)", size=15, anchor="middle", fill=TEAL, weight="bold")
    # composition of the two main compartments
    ty = 330
    s.text(50, ty, "Composition", size=16, weight="bold")
    s.text(330, ty, "Extracellular", size=16, weight="bold", fill=TEAL)
    s.text(560, ty, "Intracellular", size=16, weight="bold", fill=BLUE)
    rows = [
        ("Main cation", "Na⁺ ≈ 140 mmol/L", "K⁺ ≈ 150 mmol/L"),
        ("Main anions", "Cl⁻, HCO₃⁻", "phosphates, proteins"),
        ("Kept apart by", "Na⁺/K⁺-ATPase (3 Na⁺ out, 2 K⁺ in)", ""),
    ]
    for i, (a_, b_, c_) in enumerate(rows):
        yy = ty + 34 + i * 34
        s.rect(50, yy - 22, 700, 30, fill=PALE_GREY if i % 2 == 0 else "#ffffff", rx=4)
        s.text(62, yy, a_, size=15, weight="bold")
        s.text(330, yy, b_, size=15)
        s.text(560, yy, c_, size=15)
    s.footer("Water crosses cell membranes freely and follows osmotic gradients; the capillary wall holds back protein.")
    return s


def ecg_wave(t, hyper):
    """One beat of a stylised lead II complex, t in seconds from the start of the beat."""
    def g(a, mu, sd):
        return a * math.exp(-((t - mu) ** 2) / (2 * sd * sd))
    if not hyper:
        return (g(0.15, 0.10, 0.025) + g(-0.12, 0.215, 0.008) + g(1.1, 0.24, 0.010)
                + g(-0.28, 0.265, 0.010) + g(0.30, 0.47, 0.045))
    return (g(0.04, 0.10, 0.030) + g(-0.10, 0.225, 0.014) + g(0.75, 0.265, 0.024)
            + g(-0.35, 0.32, 0.022) + g(0.95, 0.50, 0.030))


def ecg_hyperkalaemia():
    s = Svg("ECG changes of hyperkalaemia (lead II, stylised)")
    for row, (label, hyper, y0) in enumerate([("Normal (K⁺ 4.2 mmol/L)", False, 70),
                                               ("Hyperkalaemia (K⁺ 7.1 mmol/L)", True, 270)]):
        gx0, gx1, gh = 40, 760, 170
        # ECG paper: small squares 8 px, large squares 40 px (0.2 s at 200 px/s)
        s.rect(gx0, y0, gx1 - gx0, gh, fill="#fff5f5")
        for i in range(0, int((gx1 - gx0) / 8) + 1):
            xx = gx0 + i * 8
            s.line(xx, y0, xx, y0 + gh, stroke="#f6c9c9" if i % 5 else "#eb9c9c", sw=0.8 if i % 5 else 1.3)
        for j in range(0, int(gh / 8) + 1):
            yy = y0 + j * 8
            s.line(gx0, yy, gx1, yy, stroke="#f6c9c9" if j % 5 else "#eb9c9c", sw=0.8 if j % 5 else 1.3)
        base = y0 + 120
        pts = []
        beat = 0.8
        for k in range(0, 721):
            t = k / 200.0
            v = ecg_wave(t % beat, hyper)
            pts.append((gx0 + k, base - v * 85))
        s.poly(pts, closed=False, stroke=INK, sw=2.2)
        s.rect(gx0 + 8, y0 + 6, 290, 26, fill="#ffffff", rx=4, opacity=0.9)
        s.text(gx0 + 16, y0 + 25, label, size=16, weight="bold", fill=RED if hyper else GREEN)
        if hyper:
            # annotate the third beat, clear of the label
            bx = gx0 + 2 * 0.8 * 200
            tx = bx + 0.50 * 200
            s.line(tx + 50, y0 + 22, tx + 8, base - 0.95 * 85 + 2, stroke=MAROON, sw=1.6, arrow=True)
            s.text(tx + 54, y0 + 26, "tall, peaked T wave", size=14, fill=MAROON, weight="bold")
            px_ = bx + 0.10 * 200
            s.line(px_ - 24, base + 36, px_ - 2, base + 6, stroke=MAROON, sw=1.6, arrow=True)
            s.text(px_ - 28, base + 44, "flat P wave", size=14, fill=MAROON, weight="bold", anchor="end")
            qx = bx + 0.27 * 200
            s.line(qx - 18, base + 36, qx + 18, base + 36, stroke=MAROON, sw=1.6, arrow=True, arrow_start=True)
            s.text(qx + 24, base + 41, "broad QRS", size=14, fill=MAROON, weight="bold")
    s.footer("Later: loss of P waves, sine-wave pattern, ventricular fibrillation or asystole. "
             "Large square = 0.2 s.")
    return s


def coagulation_cascade():
    s = Svg("Clotting pathways and the tests that measure them")
    s.rect(20, 52, 270, 214, fill="none", stroke=BLUE, sw=2, rx=10, dash="7 5")
    s.text(32, 74, "Intrinsic (contact) pathway", size=15, weight="bold", fill=BLUE)
    s.box(50, 88, 140, 38, "XII → XIIa", fill=PALE_BLUE)
    s.box(50, 146, 140, 38, "XI → XIa", fill=PALE_BLUE)
    s.box(50, 204, 140, 38, "IX → IXa", fill=PALE_BLUE)
    s.text(200, 229, "+ VIIIa", size=15, fill=BLUE, weight="bold")
    s.line(120, 126, 120, 144, arrow=True)
    s.line(120, 184, 120, 202, arrow=True)
    s.rect(500, 52, 280, 120, fill="none", stroke=GOLD, sw=2, rx=10, dash="7 5")
    s.text(512, 74, "Extrinsic (tissue factor) pathway", size=14, weight="bold", fill=GOLD)
    s.box(530, 88, 220, 40, "Tissue factor + VIIa", fill=PALE_GOLD)
    s.text(640, 155, "(from injured tissue)", size=13, fill=MUTED, anchor="middle")
    s.rect(250, 272, 310, 196, fill="none", stroke=TEAL, sw=2, rx=10, dash="7 5")
    s.text(262, 293, "Common pathway", size=15, weight="bold", fill=TEAL)
    s.box(320, 304, 170, 38, "X → Xa  (+ Va)", fill=PALE_TEAL)
    s.box(270, 360, 270, 38, "Prothrombin (II) → Thrombin (IIa)", fill=PALE_TEAL, size=14)
    s.box(300, 416, 210, 38, "Fibrinogen (I) → Fibrin", fill=PALE_TEAL, size=14)
    s.text(570, 432, "XIIIa cross-links", size=13, fill=MUTED)
    s.text(570, 449, "the fibrin clot", size=13, fill=MUTED)
    s.line(140, 242, 318, 318, arrow=True)
    s.line(620, 128, 492, 318, arrow=True)
    s.line(405, 342, 405, 358, arrow=True)
    s.line(405, 398, 405, 414, arrow=True)
    s.rect(20, 300, 205, 84, fill=PALE_BLUE, stroke=BLUE, rx=8)
    s.lines(32, 324, ["", "intrinsic + common", "monitors heparin"], size=14)
    s.text(32, 324, "APTT", size=14, weight="bold")
    s.rect(610, 192, 170, 84, fill=PALE_GOLD, stroke=GOLD, rx=8)
    s.lines(622, 216, ["", "extrinsic + common", "monitors warfarin"], size=14)
    s.text(622, 216, "PT / INR", size=14, weight="bold")
    s.lines(600, 312, ["Vitamin K-dependent:", "II, VII, IX, X", "(and proteins C, S)"], size=13, fill=MAROON)
    s.footer("A classical cascade for reading laboratory tests; in the body, tissue factor starts clotting "
             "and thrombin amplifies it.")
    return s


def body_outline(s, cx, top, fills, labels, view):
    """A simple standing figure; fills/labels keyed by region name."""
    head_r = 30
    s.circle(cx, top + head_r, head_r, fill=fills["head"], stroke=INK)
    s.rect(cx - 10, top + 2 * head_r - 2, 20, 14, fill=fills["head"], stroke=INK, sw=1.5)
    ty, th, tw = top + 2 * head_r + 12, 150, 100
    s.rect(cx - tw / 2, ty, tw, th, fill=fills["trunk"], stroke=INK, rx=12)
    # arms
    for side in (-1, 1):
        ax = cx + side * (tw / 2 + 2)
        pts = [(ax, ty + 6), (ax + side * 26, ty + 10), (ax + side * 50, ty + 170),
               (ax + side * 30, ty + 176), (ax + side * 4, ty + 60)]
        s.poly(pts, fill=fills["arm"], stroke=INK, sw=1.5)
    # legs
    ly = ty + th
    for side in (-1, 1):
        pts = [(cx + side * 4, ly), (cx + side * (tw / 2), ly), (cx + side * 44, ly + 158),
               (cx + side * 12, ly + 158), (cx + side * 4, ly + 20)]
        s.poly(pts, fill=fills["leg"], stroke=INK, sw=1.5)
    if view == "front":
        s.poly([(cx - 10, ly - 2), (cx + 10, ly - 2), (cx, ly + 16)], fill=fills["perineum"], stroke=INK, sw=1.5)
    for (x, y, t, size) in labels:
        s.text(x, y, t, size=size, anchor="middle", weight="bold")


def rule_of_nines():
    s = Svg("Wallace rule of nines (adult burn area)")
    fills = {"head": PALE_GOLD, "trunk": PALE_ROSE, "arm": PALE_BLUE, "leg": PALE_TEAL, "perineum": "#e9b6c4"}
    for cx, view in ((210, "front"), (530, "back")):
        top = 62
        labs = [(cx, top + 36, "4.5", 15), (cx, top + 160, "18", 22),
                (cx - 88, top + 180, "4.5", 14), (cx + 88, top + 180, "4.5", 14),
                (cx - 28, top + 320, "9", 18), (cx + 28, top + 320, "9", 18)]
        body_outline(s, cx, top, fills, labs, view)
        s.text(cx, 466, "Front" if view == "front" else "Back", size=17, anchor="middle", weight="bold", fill=MAROON)
    s.line(216, 293, 318, 328, stroke=MUTED, sw=1.2)
    s.text(322, 334, "perineum 1", size=13, fill=INK, weight="bold")
    x = 640
    s.text(x, 80, "Totals (% TBSA)", size=15, weight="bold")
    s.lines(x, 106, ["Head and neck  9", "Each arm  9", "Front of trunk  18", "Back of trunk  18",
                     "Each leg  18", "Perineum  1", "Total  100"], size=14, gap=23)
    s.lines(x, 290, ["Small or patchy", "burns: the patient's", "palm with fingers", "≈ 1% TBSA.", "",
                     "Children: use a", "Lund and Browder", "chart (larger head,", "smaller legs)."], size=13, gap=19, fill=MUTED)
    s.footer("Each region is 9% of the body surface or a multiple of it; the perineum is 1%.")
    return s


def parkland_timeline():
    s = Svg("Parkland formula: timing of burn resuscitation")
    s.text(400, 66, "Total in first 24 h = 4 ml × body weight (kg) × % TBSA, as Hartmann's solution", size=16, anchor="middle")
    s.text(400, 90, "Example: 70 kg adult, 30% TBSA → 4 × 70 × 30 = 8400 ml", size=15, anchor="middle", fill=MUTED)
    x0, x1, y = 60, 740, 250
    px = lambda h: x0 + (x1 - x0) * h / 24
    s.rect(px(0), y - 70, px(8) - px(0), 70, fill=PALE_ROSE, stroke=ROSE, sw=2)
    s.rect(px(8), y - 35, px(24) - px(8), 35, fill=PALE_BLUE, stroke=BLUE, sw=2)
    s.text((px(0) + px(8)) / 2, y - 42, "First half: 4200 ml", size=15, anchor="middle", weight="bold", fill=ROSE)
    s.text((px(0) + px(8)) / 2, y - 20, "≈ 525 ml/h", size=14, anchor="middle")
    s.text((px(8) + px(24)) / 2, y - 44, "Second half: 4200 ml over 16 h  ≈ 260 ml/h", size=15, anchor="middle", weight="bold", fill=BLUE)
    s.line(x0, y, x1 + 10, y, sw=2.5, arrow=True)
    for h in (0, 4, 8, 12, 16, 20, 24):
        s.line(px(h), y, px(h), y + 8, sw=2)
        s.text(px(h), y + 28, f"{h} h", size=14, anchor="middle")
    s.text(px(0), y + 52, "time of burn", size=14, anchor="middle", fill=MAROON, weight="bold")
    s.text(px(8), y + 52, "8 h after the burn", size=14, anchor="middle", fill=MAROON, weight="bold")
    s.rect(60, 350, 680, 66, fill=PALE_GREY, rx=8)
    s.lines(76, 376, [
        "• The formula gives a starting rate only; titrate hourly to urine output",
        "   (adults 0.5 ml/kg/h, children 1 ml/kg/h) to avoid under- and over-resuscitation.",
    ], size=14, gap=22)
    s.footer("Used for burns of about 15% TBSA or more in adults (10% in children).")
    return s


def gcs_table():
    s = Svg("Glasgow Coma Scale")
    cols = [
        ("Eye opening (E)", BLUE, PALE_BLUE, ["4  Spontaneous", "3  To sound", "2  To pressure", "1  None"]),
        ("Verbal response (V)", TEAL, PALE_TEAL, ["5  Orientated", "4  Confused", "3  Words", "2  Sounds", "1  None"]),
        ("Motor response (M)", MAROON, PALE_ROSE, ["6  Obeys commands", "5  Localising", "4  Normal flexion",
                                                   "3  Abnormal flexion", "2  Extension", "1  None"]),
    ]
    x = 30
    cw = 240
    for title, col, pale, rows in cols:
        s.rect(x, 60, cw, 40, fill=col, rx=6)
        s.text(x + cw / 2, 86, title, size=16, anchor="middle", weight="bold", fill="#ffffff")
        for i, r in enumerate(rows):
            yy = 108 + i * 44
            s.rect(x, yy, cw, 38, fill=pale if i % 2 == 0 else "#ffffff", stroke=pale, rx=4)
            num, _, label = r.partition("  ")
            s.text(x + 22, yy + 26, num, size=18, weight="bold", fill=col, anchor="middle")
            s.text(x + 44, yy + 26, label, size=16)
        x += cw + 15
    s.rect(30, 384, 750, 82, fill=PALE_GREY, rx=8)
    s.lines(46, 410, [
        "Record each part, e.g. E3 V4 M5 = 12; total 3–15. Score the best response (better side for motor).",
        "Abnormal flexion: slow, stereotyped, arm across chest. Normal flexion: rapid withdrawal, not localising.",
        "Mark a part NT when it cannot be tested (e.g. intubated: V NT) and do not force a total.",
    ], size=13, gap=22)
    s.footer("Based on Teasdale and Jennett (1974) with the current recommended terms.")
    return s


def icp_volume_curve():
    s = Svg("Intracranial pressure–volume curve (Monro–Kellie)")
    p = Plot(s, 110, 70, 520, 410, (0, 100), (0, 60))
    p.axes("Volume added inside the skull (mass, blood, oedema)", "ICP (mmHg)", xticks=(), yticks=(0, 10, 20, 30, 40, 50, 60))
    f = lambda v: 8 + 0.6 * math.exp(v / 17.0)
    p.curve(f, 0, 72, stroke=MAROON, sw=3.5)
    s.rect(p.px(0), p.py(15), p.px(100) - p.px(0), p.py(5) - p.py(15), fill=GREEN, opacity=0.12)
    s.text(p.px(2), p.py(5) - 6, "normal ICP 5–15 mmHg", size=13, fill=GREEN)
    s.text(p.px(24), p.py(24), "compensation", size=15, anchor="middle", weight="bold", fill=TEAL)
    s.text(p.px(24), p.py(21), "CSF and venous blood", size=13, anchor="middle", fill=MUTED)
    s.text(p.px(24), p.py(18.6), "leave the skull", size=13, anchor="middle", fill=MUTED)
    s.text(p.px(80), p.py(56), "decompensation", size=15, anchor="middle", weight="bold", fill=RED)
    s.text(p.px(80), p.py(53), "small volume →", size=13, anchor="middle", fill=MUTED)
    s.text(p.px(80), p.py(50.5), "steep rise in ICP", size=13, anchor="middle", fill=MUTED)
    x = 560
    s.rect(x - 10, 70, 240, 340, fill=PALE_GREY, rx=8)
    s.lines(x, 96, ["Skull is rigid:", "brain + blood + CSF", "= constant volume.", "",
                    "Late signs of raised ICP:", "falling GCS, dilated", "pupil, Cushing's", "response (hyper-", "tension, bradycardia,", "irregular breathing)."],
            size=14, gap=21)
    s.footer("Early in compensation the patient may look well; the steep part of the curve comes suddenly.")
    return s


def haemorrhage_classes():
    s = Svg("Classes of haemorrhagic shock (adult, ATLS)")
    head = ["", "Class I", "Class II", "Class III", "Class IV"]
    rows = [
        ("Blood loss (% volume)", "< 15%", "15–30%", "31–40%", "> 40%"),
        ("Heart rate", "↔", "↔ / ↑", "↑", "↑ / ↑↑"),
        ("Blood pressure", "↔", "↔", "↔ / ↓", "↓"),
        ("Pulse pressure", "↔", "↓", "↓", "↓"),
        ("Respiratory rate", "↔", "↔", "↔ / ↑", "↑"),
        ("Urine output", "↔", "↔", "↓", "↓↓"),
        ("Conscious level", "↔", "↔", "↓", "↓"),
        ("Base deficit (mmol/L)", "0 to −2", "−2 to −6", "−6 to −10", "−10 or less"),
        ("Blood products", "Monitor", "Possible", "Yes", "Massive transfusion"),
    ]
    colw = [220, 130, 130, 130, 150]
    colours = [None, GREEN, GOLD, ROSE, RED]
    x0, y0, rh = 20, 52, 37
    x = x0
    for i, h in enumerate(head):
        if i:
            s.rect(x, y0, colw[i] - 4, rh, fill=colours[i], rx=5)
            s.text(x + colw[i] / 2 - 2, y0 + 25, h, size=16, anchor="middle", weight="bold", fill="#ffffff")
        x += colw[i]
    for r, row in enumerate(rows):
        y = y0 + (r + 1) * rh + 4
        s.rect(x0, y, sum(colw) - 4, rh - 4, fill=PALE_GREY if r % 2 == 0 else "#ffffff", rx=4)
        x = x0
        for i, cell in enumerate(row):
            if i == 0:
                s.text(x + 10, y + 23, cell, size=14, weight="bold")
            else:
                s.text(x + colw[i] / 2 - 2, y + 23, cell, size=15 if len(cell) < 13 else 13, anchor="middle")
            x += colw[i]
    s.footer("Tachycardia may be absent in the elderly, athletes and patients on beta-blockers; "
             "hypotension is a late sign.")
    return s


def inguinal_canal():
    s = Svg("Right inguinal region from the front")
    # patient's right side: lateral is to the viewer's left, the midline to the right
    asis, tub = (60, 110), (470, 300)
    slope = (tub[1] - asis[1]) / (tub[0] - asis[0])
    lig_y = lambda x: asis[1] + (x - asis[0]) * slope
    rect_x = lambda y: 420 + (y - 56) * 37 / 234
    ie0, ie1 = (292, lig_y(292) - 2), (rect_x(100), 100)
    corner = (457, lig_y(457))
    s.poly([ie0, ie1, corner], fill=GOLD, stroke="none", opacity=0.22)
    s.text(466, 186, "Hesselbach's", size=13, fill=GOLD, weight="bold")
    s.text(466, 202, "triangle", size=13, fill=GOLD, weight="bold")
    s.line(462, 192, 410, 196, stroke=GOLD, sw=1.2)
    s.line(420, 56, rect_x(300), 300, stroke=BLUE, sw=2, dash="8 5")
    s.text(446, 70, "lateral border", size=13, fill=BLUE)
    s.text(446, 86, "of rectus", size=13, fill=BLUE)
    s.path(f"M {ie0[0]},{ie0[1]} L {ie1[0]:.1f},{ie1[1]} L 436,58", stroke=RED, sw=4)
    s.text(120, 76, "inferior epigastric vessels", size=13, fill=RED, weight="bold")
    s.line(300, 82, 372, 140, stroke=RED, sw=1.2)
    s.line(*asis, *tub, stroke=INK, sw=4)
    s.circle(*asis, 7, fill=INK)
    s.circle(*tub, 7, fill=INK)
    s.text(asis[0] - 10, asis[1] - 14, "ASIS", size=14, weight="bold")
    s.text(tub[0], tub[1] + 28, "pubic tubercle", size=14, weight="bold", anchor="middle")
    s.text(96, lig_y(96) + 40, "inguinal ligament", size=14, fill=MUTED, rotate=24.8)
    deep = (265, lig_y(265) - 40)
    sup = (445, lig_y(445) - 24)
    ux, uy = 0.41, -0.91  # unit normal to the canal, pointing up
    w = 13
    s.poly([(deep[0] + ux * w, deep[1] + uy * w), (sup[0] + ux * w, sup[1] + uy * w),
            (sup[0] - ux * w, sup[1] - uy * w), (deep[0] - ux * w, deep[1] - uy * w)],
           fill=PALE_ROSE, stroke=MAROON, sw=2)
    s.ellipse(*deep, 15, 18, fill="#ffffff", stroke=MAROON, sw=3)
    s.ellipse(*sup, 13, 16, fill="#ffffff", stroke=MAROON, sw=3)
    s.line(deep[0] - 8, deep[1] + 16, 170, 246, stroke=MAROON, sw=1.2)
    s.text(70, 262, "deep ring: above the midpoint", size=13, fill=MAROON, weight="bold")
    s.text(70, 278, "of the inguinal ligament", size=13, fill=MAROON, weight="bold")
    s.line(sup[0] - 8, sup[1] + 14, 360, 318, stroke=MAROON, sw=1.2)
    s.text(200, 332, "superficial ring: just above", size=13, fill=MAROON, weight="bold")
    s.text(200, 348, "the pubic tubercle", size=13, fill=MAROON, weight="bold")
    s.lines(30, 384, [
        "Inguinal hernias emerge above and medial to the pubic tubercle; femoral hernias below and lateral.",
    ], size=13, gap=22)
    x = 582
    s.rect(x - 10, 56, 223, 290, fill=PALE_GREY, rx=8)
    s.text(x, 80, "Inguinal canal (pink)", size=15, weight="bold", fill=MAROON)
    s.lines(x, 106, ["Anterior: external oblique", "  aponeurosis (+ internal", "  oblique laterally)",
                     "Posterior: transversalis", "  fascia (+ conjoint", "  tendon medially)",
                     "Roof: arching fibres of", "  internal oblique and", "  transversus abdominis",
                     "Floor: inguinal ligament", "  (+ lacunar ligament", "  medially)"], size=13, gap=19)
    s.footer("Contents: spermatic cord (or round ligament) and the ilioinguinal nerve.")
    return s


def brachial_plexus():
    s = Svg("Brachial plexus (schematic)")
    cols = {"Roots": 70, "Trunks": 220, "Divisions": 360, "Cords": 500, "Branches": 650}
    for name, x in cols.items():
        s.text(x, 64, name, size=15, weight="bold", anchor="middle", fill=MAROON)
    roots = {"C5": 100, "C6": 160, "C7": 230, "C8": 300, "T1": 360}
    trunks = {"Upper": 130, "Middle": 230, "Lower": 330}
    cords = {"Lateral": 150, "Posterior": 250, "Medial": 350}
    br = {"Musculocutaneous": 96, "Axillary": 190, "Radial": 250, "Median": 310, "Ulnar": 404}
    col = {"Lateral": BLUE, "Posterior": GOLD, "Medial": TEAL}
    for r, y in roots.items():
        s.text(36, y + 5, r, size=15, weight="bold", anchor="middle")
    join = {"C5": "Upper", "C6": "Upper", "C7": "Middle", "C8": "Lower", "T1": "Lower"}
    for r, t in join.items():
        s.line(56, roots[r], cols["Trunks"] - 20, trunks[t], sw=3)
    for t, y in trunks.items():
        s.line(cols["Trunks"] - 20, y, cols["Trunks"] + 40, y, sw=4)
        s.text(cols["Trunks"] + 10, y - 10, t, size=13, anchor="middle", fill=MUTED)
    # divisions: anterior (solid) and posterior (dashed)
    ant = {"Upper": "Lateral", "Middle": "Lateral", "Lower": "Medial"}
    for t, y in trunks.items():
        s.line(cols["Trunks"] + 40, y, cols["Cords"] - 30, cords[ant[t]], stroke=col[ant[t]], sw=3)
        s.line(cols["Trunks"] + 40, y, cols["Cords"] - 30, cords["Posterior"], stroke=GOLD, sw=3, dash="8 5")
    s.text(cols["Divisions"], 440, "solid lines: anterior divisions;  dashed lines: posterior divisions", size=13, anchor="middle", fill=MUTED)
    for c, y in cords.items():
        s.line(cols["Cords"] - 30, y, cols["Cords"] + 30, y, stroke=col[c], sw=5)
        s.text(cols["Cords"], y - 12, c, size=14, anchor="middle", weight="bold", fill=col[c])
    links = [("Lateral", "Musculocutaneous"), ("Lateral", "Median"), ("Medial", "Median"), ("Medial", "Ulnar"),
             ("Posterior", "Axillary"), ("Posterior", "Radial")]
    for c, b in links:
        s.line(cols["Cords"] + 30, cords[c], cols["Branches"] - 60, br[b], stroke=col[c], sw=3)
    for b, y in br.items():
        s.line(cols["Branches"] - 60, y, cols["Branches"] - 40, y, sw=3)
        s.text(cols["Branches"] - 34, y + 5, b, size=15, weight="bold")
    roots_txt = {"Musculocutaneous": "C5–C7", "Axillary": "C5–C6", "Radial": "C5–T1", "Median": "C5–T1", "Ulnar": "C8–T1"}
    for b, y in br.items():
        s.text(cols["Branches"] - 34, y + 22, roots_txt[b], size=12, fill=MUTED)
    # named branches from roots and trunk
    s.line(cols["Trunks"] + 20, trunks["Upper"], cols["Trunks"] + 40, 88, stroke=MUTED, sw=1.5)
    s.text(cols["Trunks"] + 44, 86, "suprascapular n.", size=12, fill=MUTED)
    s.text(20, 400, "Long thoracic nerve: C5, C6, C7 roots", size=12, fill=MUTED)
    s.footer("From the spine (left) to the arm (right): roots, trunks, divisions, cords and branches.")
    return s


def neck_triangles():
    s = Svg("Triangles of the neck (lateral view, schematic)")
    chin, angle = (110, 150), (300, 170)
    mastoid, scm_back = (390, 110), (410, 125)
    sternal, clav_scm = (172, 430), (250, 430)
    trap_top, trap_low = (560, 100), (620, 435)
    notch = (150, 430)
    hyoid = (178, 252)
    s.poly([chin, angle, mastoid, sternal, notch], fill=PALE_BLUE, stroke="none")
    s.poly([scm_back, trap_top, trap_low, clav_scm], fill=PALE_TEAL, stroke="none")
    s.poly([mastoid, scm_back, clav_scm, sternal], fill=PALE_ROSE, stroke=ROSE, sw=2)
    s.text(343, 218, "sternocleidomastoid", size=12, fill=ROSE, weight="bold", anchor="middle", rotate=-58.7)
    s.poly([chin, angle], closed=False, sw=3)
    s.text(180, 150, "mandible", size=13, fill=MUTED, rotate=6)
    s.line(*trap_top, *trap_low, sw=3)
    s.text(628, 250, "trapezius", size=13, fill=MUTED, rotate=80)
    s.line(notch[0], notch[1], 700, 438, sw=4)
    s.text(520, 458, "clavicle", size=13, fill=MUTED)
    s.line(*chin, *notch, sw=2, dash="6 5")
    s.text(104, 330, "midline", size=13, fill=MUTED, rotate=-82)
    # digastric (anterior belly to the hyoid, posterior belly to the mastoid)
    s.poly([(126, 160), hyoid, (386, 118)], closed=False, stroke=GOLD, sw=3)
    s.text(300, 160, "digastric", size=12, fill=GOLD, weight="bold", rotate=-33)
    # omohyoid: superior belly, tendon under the muscle, inferior belly
    s.poly([hyoid, (250, 318), (330, 370), (600, 405)], closed=False, stroke=GOLD, sw=3)
    s.text(470, 378, "omohyoid", size=12, fill=GOLD, weight="bold", rotate=7)
    s.circle(*hyoid, 5, fill=INK)
    s.text(hyoid[0] - 10, hyoid[1] + 20, "hyoid", size=12, fill=MUTED, anchor="end")
    # regions
    s.text(215, 192, "submandibular", size=12, weight="bold", anchor="middle")
    s.text(30, 226, "submental", size=12, weight="bold")
    s.line(98, 222, 140, 212, stroke=MUTED, sw=1.2)
    s.text(270, 240, "carotid", size=13, weight="bold", anchor="middle")
    s.text(184, 362, "muscular", size=12, weight="bold", anchor="middle")
    s.text(480, 220, "occipital", size=14, weight="bold", anchor="middle")
    s.text(432, 420, "supraclavicular", size=12, weight="bold", anchor="middle")
    s.text(40, 100, "ANTERIOR TRIANGLE", size=15, weight="bold", fill=BLUE)
    s.text(480, 84, "POSTERIOR TRIANGLE", size=15, weight="bold", fill=TEAL, anchor="middle")
    s.rect(655, 56, 140, 260, fill=PALE_GREY, rx=8)
    s.lines(663, 78, ["Anterior:", "midline, front of", "SCM, mandible", "", "Posterior:", "back of SCM,", "trapezius, middle", "third of clavicle", "",
                      "Carotid triangle", "holds the carotid", "bifurcation"], size=12, gap=17)
    s.footer("Face to the left. The digastric and omohyoid subdivide both triangles.")
    return s


def femoral_sheath():
    s = Svg("Femoral sheath below the inguinal ligament (right)")
    s.line(60, 110, 740, 110, stroke=INK, sw=5)
    s.text(400, 96, "inguinal ligament", size=15, anchor="middle", weight="bold")
    s.text(70, 90, "LATERAL", size=14, fill=MUTED, weight="bold")
    s.text(730, 90, "MEDIAL", size=14, fill=MUTED, anchor="end", weight="bold")
    # sheath
    s.rect(250, 130, 430, 170, fill=PALE_GREY, stroke=INK, sw=2, rx=16, dash="8 5")
    s.text(465, 324, "femoral sheath (three compartments)", size=14, anchor="middle", fill=MUTED)
    s.line(393, 130, 393, 300, stroke=MUTED, sw=1.5, dash="4 4")
    s.line(536, 130, 536, 300, stroke=MUTED, sw=1.5, dash="4 4")
    # nerve outside
    s.circle(160, 210, 26, fill=PALE_GOLD, stroke=GOLD, sw=3)
    s.text(160, 216, "N", size=18, weight="bold", anchor="middle", fill=GOLD)
    s.text(160, 262, "femoral nerve", size=14, anchor="middle", weight="bold")
    s.text(160, 280, "(outside the sheath)", size=12, anchor="middle", fill=MUTED)
    s.circle(321, 210, 34, fill="#f7d4d4", stroke=RED, sw=3)
    s.text(321, 216, "A", size=18, weight="bold", anchor="middle", fill=RED)
    s.text(321, 270, "femoral artery", size=14, anchor="middle", weight="bold")
    s.circle(464, 210, 40, fill=PALE_BLUE, stroke=BLUE, sw=3)
    s.text(464, 216, "?", size=18, weight="bold", anchor="middle", fill=BLUE)
    s.rect(560, 175, 96, 70, fill="#ffffff", stroke=MAROON, sw=2.5, rx=10)
    s.circle(608, 210, 12, fill=PALE_ROSE, stroke=MAROON, sw=1.5)
    s.text(608, 270, "femoral canal", size=14, anchor="middle", weight="bold", fill=MAROON)
    s.text(608, 288, "(lymphatics, node)", size=12, anchor="middle", fill=MUTED)
    s.poly([(690, 112), (740, 112), (740, 200)], fill=PALE_ROSE, stroke=INK, sw=1.5)
    s.text(715, 230, "lacunar", size=12, anchor="middle")
    s.text(715, 244, "ligament", size=12, anchor="middle")
    s.rect(60, 380, 680, 42, fill=PALE_ROSE, rx=8)
    s.lines(76, 406, [
        "The ring is narrow and its medial edge sharp, so femoral hernias often strangulate.",
    ], size=14, gap=22)
    s.footer("Mid-inguinal point (halfway ASIS to pubic symphysis): femoral artery pulse.")
    return s


def dermatomes():
    s = Svg("Key dermatome landmarks (front, anatomical position)")
    cx, top, k = 400, 60, 0.82
    T = lambda x, y: (cx + (x - cx) * k, top + (y - top) * k)
    s.add(f'<g transform="translate({cx * (1 - k):.1f} {top * (1 - k):.1f}) scale({k})">')
    fill = "#f4ede6"
    s.circle(cx, top + 30, 28, fill=fill, stroke=INK)
    s.rect(cx - 11, top + 56, 22, 14, fill=fill, stroke=INK, sw=1.5)
    s.rect(cx - 58, top + 68, 116, 180, fill=fill, stroke=INK, rx=14)
    for side in (-1, 1):
        ax = cx + side * 60
        s.poly([(ax, top + 74), (ax + side * 26, top + 78), (ax + side * 52, top + 250),
                (ax + side * 32, top + 256), (ax + side * 4, top + 130)], fill=fill, stroke=INK, sw=1.5)
        s.ellipse(ax + side * 44, top + 272, 14, 20, fill=fill, stroke=INK, sw=1.5)
        s.poly([(cx + side * 4, top + 246), (cx + side * 56, top + 246), (cx + side * 46, top + 420),
                (cx + side * 14, top + 420), (cx + side * 4, top + 270)], fill=fill, stroke=INK, sw=1.5)
        s.ellipse(cx + side * 32, top + 428, 22, 9, fill=fill, stroke=INK, sw=1.5)
    s.add("</g>")
    s.text(cx - 150, 470, "patient's right", size=13, fill=MUTED, anchor="middle")
    s.text(cx + 150, 470, "patient's left", size=13, fill=MUTED, anchor="middle")
    left = [  # point on the figure (local), label, label row
        ((cx - 36, top + 104), "T4 nipple", 110),
        ((cx - 30, top + 240), "L1 groin", 245),
        ((cx - 94, top + 292), "C8 little finger", 300),
        ((cx - 12, top + 360), "L3 medial knee", 355),
        ((cx - 52, top + 432), "S1 lateral foot, little toe", 430),
    ]
    right = [
        ((cx + 84, top + 110), "C5 lateral upper arm", 140),
        ((cx, top + 178), "T10 umbilicus", 200),
        ((cx + 120, top + 268), "C6 thumb", 275),
        ((cx + 104, top + 292), "C7 middle finger", 315),
        ((cx + 16, top + 412), "L4 medial malleolus", 395),
        ((cx + 34, top + 430), "L5 dorsum of foot, big toe", 430),
    ]
    for pts, x_text, anchor in ((left, 215, "end"), (right, 572, "start")):
        for (p, label, ty) in pts:
            x, y = T(*p)
            s.circle(x, y, 4.5, fill=MAROON, stroke=MAROON, sw=1)
            s.line(x, y, x_text + (6 if anchor == "end" else -6), ty - 5, stroke=MUTED, sw=1.2)
            s.text(x_text, ty, label, size=14, weight="bold", anchor=anchor)
    s.footer("Landmarks vary between people and overlap; S2–S4 supply the perianal (saddle) area.")
    return s


def oxygen_dissociation():
    s = Svg("Oxygen–haemoglobin dissociation curve")
    p = Plot(s, 100, 60, 560, 400, (0, 14), (0, 100))
    p.axes("PO₂ (kPa)", "Haemoglobin saturation (%)", xticks=range(0, 15, 2), yticks=range(0, 101, 20))
    hill = lambda p50: (lambda x: 100 * x ** 2.7 / (x ** 2.7 + p50 ** 2.7) if x > 0 else 0)
    p.curve(hill(2.6), 0, 14, stroke=BLUE, sw=2.5, dash="8 6")
    p.curve(hill(4.6), 0, 14, stroke=RED, sw=2.5, dash="8 6")
    p.curve(hill(3.5), 0, 14, stroke=INK, sw=3.5)
    # P50 and key points
    s.line(p.px(0), p.py(50), p.px(3.5), p.py(50), stroke=MUTED, sw=1.5, dash="4 4")
    s.line(p.px(3.5), p.py(50), p.px(3.5), p.py(0), stroke=MUTED, sw=1.5, dash="4 4")
    s.text(p.px(3.5) + 6, p.py(4), "P50 ≈ 3.5 kPa", size=13, fill=MUTED)
    y = hill(3.5)(5.3)
    s.circle(p.px(5.3), p.py(y), 6, fill=MAROON, stroke=MAROON)
    s.text(p.px(5.3) + 10, p.py(y) + 22, "mixed venous ≈ 5.3 kPa, 75%", size=13, fill=MAROON, weight="bold")
    y = hill(3.5)(13.3)
    s.circle(p.px(13.3), p.py(y), 6, fill=MAROON, stroke=MAROON)
    s.line(p.px(13.3), p.py(y) + 6, p.px(11), 284, stroke=MAROON, sw=1.2)
    s.text(p.px(11), 300, "arterial ≈ 13.3 kPa, 97%", size=13, fill=MAROON, weight="bold", anchor="middle")
    s.text(p.px(1.1), p.py(78), "left shift", size=14, fill=BLUE, weight="bold")
    s.text(p.px(6.3), p.py(52), "right shift", size=14, fill=RED, weight="bold")
    x = 590
    s.rect(x - 10, 60, 215, 90, fill=PALE_GREY, rx=8)
    s.lines(x, 84, ["P50: the PO₂ at which", "haemoglobin is half", "saturated."], size=14, gap=22, fill=INK)
    s.footer("Sigmoid shape from cooperative binding; the flat top protects saturation as PO₂ falls a little.")
    return s


def frank_starling():
    s = Svg("Frank–Starling curves")
    p = Plot(s, 110, 60, 560, 400, (0, 10), (0, 10))
    p.axes("Preload (left ventricular end-diastolic volume)", "Stroke volume", xticks=(), yticks=())
    f = lambda k, top: (lambda x: top * (1 - math.exp(-x / k)))
    p.curve(f(2.4, 9.2), 0, 10, stroke=GREEN, sw=3)
    p.curve(f(2.6, 6.8), 0, 10, stroke=INK, sw=3.5)
    p.curve(lambda x: 4.0 * (1 - math.exp(-x / 3.0)) - (0.12 * (x - 7) ** 2 if x > 7 else 0), 0, 10, stroke=RED, sw=3)
    s.text(p.px(9.9), p.py(9.35), "↑ contractility", size=14, fill=GREEN, weight="bold", anchor="end")
    s.text(p.px(9.9), p.py(7.1), "normal", size=14, fill=INK, weight="bold", anchor="end")
    s.text(p.px(9.9), p.py(4.35), "heart failure", size=14, fill=RED, weight="bold", anchor="end")
    # arrows: preload increase on normal curve, inotrope shift
    a, b = 2.0, 4.0
    s.line(p.px(a), p.py(f(2.6, 6.8)(a)), p.px(b) - 4, p.py(f(2.6, 6.8)(b)) + 4, stroke=MAROON, sw=2.5, arrow=True)
    s.text(p.px(a) + 6, p.py(f(2.6, 6.8)(a)) + 26, "fluid bolus", size=13, fill=MAROON, weight="bold")
    s.line(p.px(5), p.py(f(2.6, 6.8)(5)) - 4, p.px(5), p.py(f(2.4, 9.2)(5)) + 8, stroke=GREEN, sw=2.5, arrow=True)
    s.text(p.px(5) + 12, p.py(7.3), "inotrope", size=13, fill=GREEN, weight="bold")
    x = 590
    s.rect(x - 10, 60, 215, 150, fill=PALE_GREY, rx=8)
    s.lines(x, 86, ["On the steep part, fluid", "raises stroke volume.", "On the flat part, more", "preload adds little but", "raises filling pressures", "→ pulmonary oedema."],
            size=13, gap=21)
    s.footer("Afterload and contractility set which curve the heart works on; preload sets the point on it.")
    return s


def starling_forces():
    s = Svg("Starling forces across a capillary")
    s.text(400, 66, "interstitium: Pi ≈ 0 to −2 mmHg, πi low", size=14, anchor="middle", fill=TEAL, weight="bold")
    s.rect(80, 150, 640, 80, fill=PALE_ROSE, stroke=ROSE, sw=3, rx=36)
    s.line(300, 190, 500, 190, stroke=ROSE, sw=3, arrow=True)
    s.text(400, 180, "blood flow", size=13, anchor="middle", fill=ROSE)
    s.text(90, 254, "arteriolar end", size=14, weight="bold", fill=MUTED)
    s.text(710, 254, "venular end", size=14, weight="bold", fill=MUTED, anchor="end")
    # arteriolar end: hydrostatic pressure out exceeds oncotic pressure in
    s.line(200, 156, 200, 86, stroke=RED, sw=4, arrow=True)
    s.text(210, 100, "Pc ≈ 35 mmHg", size=14, fill=RED, weight="bold")
    s.line(170, 86, 170, 154, stroke=BLUE, sw=3, arrow=True)
    s.text(160, 100, "πc ≈ 25", size=14, fill=BLUE, weight="bold", anchor="end")
    # venular end
    s.line(630, 156, 630, 116, stroke=RED, sw=3, arrow=True)
    s.text(640, 128, "Pc ≈ 15 mmHg", size=14, fill=RED, weight="bold")
    s.line(600, 86, 600, 154, stroke=BLUE, sw=3, arrow=True)
    s.text(590, 100, "πc ≈ 25", size=14, fill=BLUE, weight="bold", anchor="end")
    s.path("M 320,258 C 360,292 440,292 480,258", stroke=TEAL, sw=3)
    s.line(470, 266, 484, 254, stroke=TEAL, sw=3, arrow=True)
    s.text(400, 310, "lymphatics return the filtered fluid", size=14, anchor="middle", fill=TEAL, weight="bold")
    s.text(400, 344, "Pc, Pi: capillary and interstitial hydrostatic pressure;  πc, πi: plasma and interstitial oncotic pressure",
           size=12, anchor="middle", fill=MUTED)
    s.rect(60, 360, 680, 100, fill=PALE_GREY, rx=8)
    s.text(400, 390, "Net filtration = Kf [ (Pc − Pi) − σ (πc − πi) ]", size=18, anchor="middle", weight="bold")
    s.lines(76, 428, ["Revised view: little or no reabsorption at the venular end."], size=13, gap=20)
    s.footer("Values are classical textbook figures for a systemic capillary.")
    return s


def lung_volumes():
    s = Svg("Lung volumes and capacities (spirometer trace)")
    x0, x1 = 60, 520
    vol_y = lambda v: 430 - v * 58  # litres above zero
    rv, frc, tv, tlc = 1.2, 2.4, 0.5, 6.0
    pts = []
    for k in range(0, 461):
        t = k / 460
        x = x0 + k
        if t < 0.35:
            v = frc + tv / 2 - tv / 2 * math.cos(t / 0.35 * 3 * 2 * math.pi)
        elif t < 0.5:
            u = (t - 0.35) / 0.15
            v = frc + (tlc - frc) * math.sin(u * math.pi / 2)
        elif t < 0.72:
            u = (t - 0.5) / 0.22
            v = tlc - (tlc - rv) * (0.5 - 0.5 * math.cos(u * math.pi))
        else:
            u = (t - 0.72) / 0.28
            v = rv + (frc - rv) * min(1, u * 1.6) + (tv / 2 - tv / 2 * math.cos(max(0, u - 0.62) / 0.38 * 2 * math.pi) if u > 0.62 else 0)
        pts.append((x, vol_y(v)))
    for level, col in ((tlc, MAROON), (frc + tv, MUTED), (frc, MUTED), (rv, MUTED)):
        s.line(x0, vol_y(level), 760, vol_y(level), stroke=col, sw=1, dash="4 4")
    s.line(x0, vol_y(0), 760, vol_y(0), stroke=INK, sw=2)
    s.poly(pts, closed=False, stroke=INK, sw=2.5)
    for v in range(0, 7):
        s.text(x0 - 8, vol_y(v) + 5, str(v), size=13, anchor="end", fill=MUTED)
    s.text(24, vol_y(3), "Volume (L)", size=14, rotate=-90, anchor="middle")

    def span(x, a, b, label, col, size=14, anchor="start", at=None):
        s.line(x, vol_y(a), x, vol_y(b), stroke=col, sw=2.5)
        for v in (a, b):
            s.line(x - 6, vol_y(v), x + 6, vol_y(v), stroke=col, sw=2.5)
        dx = 10 if anchor == "start" else -10
        y = vol_y(at) if at is not None else (vol_y(a) + vol_y(b)) / 2
        s.text(x + dx, y + 5, label, size=size, fill=col, weight="bold", anchor=anchor)

    span(540, frc + tv, tlc, "IRV", BLUE)
    span(540, frc, frc + tv, "TV 0.5 L", BLUE, size=13)
    span(540, rv, frc, "ERV", BLUE)
    span(540, 0, rv, "RV 1.2 L", BLUE)
    span(640, frc, tlc, "IC", TEAL)
    span(640, 0, frc, "FRC 2.4 L", TEAL, at=0.6)
    span(760, rv, tlc, "VC", GOLD, anchor="end")
    s.text(762, vol_y(tlc) - 8, "TLC ≈ 6 L", size=14, fill=MAROON, anchor="end", weight="bold")
    s.text(290, 470, "Spirometry cannot measure RV, FRC or TLC (helium dilution or body box needed).", size=13, anchor="middle", fill=MUTED)
    s.footer("IRV inspiratory reserve, ERV expiratory reserve, RV residual volume, IC inspiratory capacity, VC vital capacity.")
    return s


DIAGRAMS = {
    "fluid-compartments.png": fluid_compartments,
    "ecg-hyperkalaemia.png": ecg_hyperkalaemia,
    "coagulation-cascade.png": coagulation_cascade,
    "rule-of-nines.png": rule_of_nines,
    "parkland-timeline.png": parkland_timeline,
    "gcs-table.png": gcs_table,
    "icp-volume-curve.png": icp_volume_curve,
    "haemorrhage-classes.png": haemorrhage_classes,
    "inguinal-canal.png": inguinal_canal,
    "brachial-plexus.png": brachial_plexus,
    "neck-triangles.png": neck_triangles,
    "femoral-sheath.png": femoral_sheath,
    "dermatomes.png": dermatomes,
    "oxygen-dissociation.png": oxygen_dissociation,
    "frank-starling.png": frank_starling,
    "starling-forces.png": starling_forces,
    "lung-volumes.png": lung_volumes,
}


def main():
    svg_dir = next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--svg-dir=")), None)
    only = [a for a in sys.argv[1:] if not a.startswith("--")]
    unknown = [a for a in only if a not in DIAGRAMS]
    if unknown:
        sys.exit(f"unknown diagram(s): {', '.join(unknown)}; known: {', '.join(DIAGRAMS)}")
    tool = shutil.which("rsvg-convert")
    if not tool:
        sys.exit("rsvg-convert not found: install the Debian package librsvg2-bin")
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, draw in DIAGRAMS.items():
            if only and name not in only:
                continue
            svg_path = os.path.join(tmp, name[:-4] + ".svg")
            with open(svg_path, "w", encoding="utf-8") as f:
                f.write(draw().svg())
            png_path = os.path.join(OUT, name)
            subprocess.run([tool, "-w", str(W), "-h", str(H), "-b", "white", "-o", png_path, svg_path], check=True)
            if svg_dir:
                os.makedirs(svg_dir, exist_ok=True)
                shutil.copy(svg_path, os.path.join(svg_dir, name[:-4] + ".svg"))
            print(f"{name}: {os.path.getsize(png_path) // 1024} KB")


if __name__ == "__main__":
    main()
