#!/usr/bin/python3
# Writes drawn_curves.dxf/.txt with ezdxf, an independent DXF writer: curves
# as exporters write them, each in a cell of its own on layer K, and beside
# the drawing the world points of each curve as ezdxf computes them (points
# on the curve itself, in its own direction, transformed by the insert's
# matrix where a block holds it). The frame on WST holds every cell. The
# results are committed; the tests never run this.
# Usage: /usr/bin/python3 make_drawn_curves.py [output directory]
#
# Cases (cells of 400 x 400, five to a row):
#   row 0  ellipses of ratio 1 (a quarter at R 50 and R 150, a turned axis
#          with the parameters 0.3 .. 1.9, a full and a half one) and of the
#          ratios 0.9999 and 0.99
#   row 1  curves in blocks inserted at the scales (2, 1) or (1.2, 1): an
#          ARC, a circle of two bulge-1 segments, a CIRCLE, a SPLINE, an
#          elliptic arc
#   row 2  the same kinds mirrored, turned and with the extrusion (0, 0, -1)
#
# oval_holes.dxf: a frame of 500 x 300 on WST and circles on BOHR: a hole of
# 8 at (100, 100) in model space, a hinge cup of 35 in a block inserted at
# (300, 150) with the scales (2, 1) (an oval of 70 x 35), and a hole of 8 in
# a block inserted at (400, 100) with the scale 2 (a round hole of 16).
#
# curve_boxes.dxf/.txt: one curve a layer whose box is its workpiece: SPL a
# cubic Bezier spline whose top lies at y = 341.6, WAVE an open cubic spline
# of five control points, ELL a turned elliptic arc; curve_boxes.txt holds
# "BOX layer xmin ymin xmax ymax" of each, from 400,000 of its points.
#
# drawn_curves.txt: "CASE name x0 y0 x1 y1 x y" (the cell and the curve's
# start), "CURVE -1" and its points as "P x y" lines (the format of
# make_geometry.py).
import math
import os
import sys

import ezdxf
from ezdxf.math import BSpline, ConstructionEllipse, Matrix44, OCS, Vec3, bulge_to_arc

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
NEG = (0, 0, -1)
CELL = 400
COLUMNS = 5

doc = ezdxf.new("R2000")
msp = doc.modelspace()
for name in ("WST", "K"):
    doc.layers.add(name)
cases = []


def cell_of(n):
    return (CELL * (n % COLUMNS), CELL * (n // COLUMNS))


def ellipse_points(centre, major, ratio, start, end, extrusion=(0, 0, 1), n=1000):
    e = ConstructionEllipse(center=centre, major_axis=major, extrusion=extrusion, ratio=ratio,
                            start_param=start, end_param=end)
    return list(e.vertices(e.params(n)))


def arc_points(centre, radius, start_deg, end_deg, extrusion=(0, 0, 1), n=1000):
    a0 = math.radians(start_deg)
    a1 = math.radians(end_deg)
    if a1 <= a0:
        a1 += math.tau
    ocs = OCS(extrusion)
    return [ocs.to_wcs(Vec3(centre) + Vec3.from_angle(a0 + (a1 - a0) * i / n, radius)) for i in range(n + 1)]


def bulge_points(vertices, closed, n=400):
    """Points of an LWPOLYLINE given as (x, y, bulge), vertex to vertex."""
    pts = []
    count = len(vertices) if closed else len(vertices) - 1
    for i in range(count):
        x0, y0, b = vertices[i]
        x1, y1, _ = vertices[(i + 1) % len(vertices)]
        p, q = Vec3(x0, y0), Vec3(x1, y1)
        if b == 0:
            seg = [p.lerp(q, k / n) for k in range(n + 1)]
        else:
            c, s, e, r = bulge_to_arc(p, q, b)
            sweep = 4 * math.atan(b)
            a0 = (p - Vec3(c)).angle
            seg = [Vec3(c) + Vec3.from_angle(a0 + sweep * k / n, r) for k in range(n + 1)]
        pts += seg if not pts else seg[1:]
    return pts


def add_case(name, points, make, insert=None):
    """make(layout, origin) draws the curve; with insert (scales, rotation,
    extrusion) it goes into a block of its own, inserted at the cell's
    centre, and the points are the block's points placed by the insert."""
    n = len(cases)
    x0, y0 = cell_of(n)
    centre = Vec3(x0 + CELL / 2, y0 + CELL / 2)
    if insert is None:
        make(msp, centre)
        world = [Vec3(p) + centre for p in points]
    else:
        sx, sy, rotation, extrusion = insert
        block = doc.blocks.new(name="B" + name)
        make(block, Vec3())
        ref = msp.add_blockref(block.name, centre if extrusion[2] > 0 else Vec3(-centre.x, centre.y),
                               dxfattribs={"xscale": sx, "yscale": sy, "zscale": 1, "rotation": rotation,
                                           "extrusion": extrusion, "layer": "K"})
        m = ref.matrix44()
        world = list(m.transform_vertices(Vec3(p) for p in points))
    cases.append((name, (x0, y0, x0 + CELL, y0 + CELL), world))


def ellipse_case(name, major, ratio, start, end, insert=None, extrusion=(0, 0, 1)):
    def make(layout, at):
        layout.add_ellipse(at, major_axis=major, ratio=ratio, start_param=start, end_param=end,
                           dxfattribs={"layer": "K", "extrusion": extrusion})
    # The model-space points are made about the origin and moved to the cell.
    add_case(name, ellipse_points((0, 0, 0), major, ratio, start, end, extrusion), make, insert)


# Row 0: ellipses of ratio 1 and near it, in model space.
ellipse_case("E1Q50", (50, 0, 0), 1.0, 0.0, math.pi / 2)
ellipse_case("E1Q150", (150, 0, 0), 1.0, 0.0, math.pi / 2)
ellipse_case("E1TURN", (35.355339, 35.355339, 0), 1.0, 0.3, 1.9)
ellipse_case("E1FULL", (0, 80, 0), 1.0, 0.0, math.tau)
ellipse_case("E1HALF", (-60, 0, 0), 1.0, 0.0, math.pi)
ellipse_case("E9999", (50, 0, 0), 0.9999, 0.0, math.pi / 2)
ellipse_case("E99", (50, 20, 0), 0.99, 0.3, 4.4)


def arc_case(name, radius, start, end, insert, extrusion=(0, 0, 1)):
    def make(layout, at):
        layout.add_arc(at, radius, start, end, dxfattribs={"layer": "K", "extrusion": extrusion})
    add_case(name, arc_points((0, 0), radius, start, end, extrusion), make, insert)


def circle_case(name, radius, insert, extrusion=(0, 0, 1)):
    def make(layout, at):
        layout.add_circle(at, radius, dxfattribs={"layer": "K", "extrusion": extrusion})
    # A circle begins at its angle 0.
    add_case(name, arc_points((0, 0), radius, 0, 360, extrusion), make, insert)


def bulge_case(name, vertices, closed, insert):
    def make(layout, at):
        layout.add_lwpolyline([(x + at.x, y + at.y, 0, 0, b) for x, y, b in vertices], format="xyseb",
                              close=closed, dxfattribs={"layer": "K"})
    add_case(name, bulge_points(vertices, closed), make, insert)


SPLINE = [(-40, -20), (-25, 30), (0, -30), (20, 35), (40, -10)]


def spline_case(name, insert):
    def make(layout, at):
        layout.add_open_spline([Vec3(p) + at for p in SPLINE], degree=3, dxfattribs={"layer": "K"})
    curve = BSpline([Vec3(p) for p in SPLINE], order=4)
    add_case(name, list(curve.approximate(1500)), make, insert)


UP = (0, 0, 1)
# Row 1: the kinds in blocks stretched along X.
arc_case("ARC21", 50, 20, 160, (2, 1, 0, UP))
bulge_case("BUL12", [(-30, 0, 1.0), (30, 0, 1.0)], True, (1.2, 1, 0, UP))
circle_case("CIR21", 30, (2, 1, 0, UP))
spline_case("SPL21", (2, 1, 0, UP))
ellipse_case("ELL21", (40, 10, 0), 0.5, 0.2, 4.0, insert=(2, 1, 0, UP))
# Row 2: mirrored, turned, and under the extrusion (0, 0, -1).
arc_case("ARCM", 40, 200, 100, (-2, 1, 0, UP))
ellipse_case("ELLTURN", (40, 0, 0), 0.6, 0.0, math.tau, insert=(2, 1, 30, UP))
bulge_case("BULTURN", [(-40, 0, 0.0), (0, 0, -0.7), (40, 10, 0.4), (20, 40, 0)], False, (1, 1.5, 30, UP))
spline_case("SPLM", (-1.5, 1, 0, UP))
arc_case("ARCNEG", 30, 30, 300, (1, 2.5, 0, UP), extrusion=NEG)
circle_case("CIRNEG", 25, (2, 1, 0, NEG))

rows = (len(cases) + COLUMNS - 1) // COLUMNS
msp.add_lwpolyline([(0, 0), (CELL * COLUMNS, 0), (CELL * COLUMNS, CELL * rows), (0, CELL * rows)], close=True,
                   dxfattribs={"layer": "WST"})
doc.header["$HANDSEED"] = "FFFF"
doc.saveas(os.path.join(out, "drawn_curves.dxf"))
with open(os.path.join(out, "drawn_curves.txt"), "w") as f:
    for name, cell, pts in cases:
        f.write("CASE %s %.1f %.1f %.1f %.1f %.6f %.6f\n" % ((name,) + cell + (pts[0].x, pts[0].y)))
        f.write("CURVE -1\n")
        for p in pts:
            f.write("P %.4f %.4f\n" % (p.x, p.y))

holes = ezdxf.new("R2000")
hmsp = holes.modelspace()
for name in ("WST", "BOHR"):
    holes.layers.add(name)
hmsp.add_lwpolyline([(0, 0), (500, 0), (500, 300), (0, 300)], close=True, dxfattribs={"layer": "WST"})
hmsp.add_circle((100, 100), 4, dxfattribs={"layer": "BOHR"})
holes.blocks.new(name="CUP").add_circle((0, 0), 17.5, dxfattribs={"layer": "BOHR"})
hmsp.add_blockref("CUP", (300, 150), dxfattribs={"xscale": 2, "yscale": 1, "layer": "BOHR"})
holes.blocks.new(name="HOLE").add_circle((0, 0), 4, dxfattribs={"layer": "BOHR"})
hmsp.add_blockref("HOLE", (400, 100), dxfattribs={"xscale": 2, "yscale": 2, "zscale": 2, "layer": "BOHR"})
holes.header["$HANDSEED"] = "FFFF"
holes.saveas(os.path.join(out, "oval_holes.dxf"))

boxes = ezdxf.new("R2000")
bmsp = boxes.modelspace()
box_lines = []


def box_of(layer, pts):
    box_lines.append("BOX %s %.6f %.6f %.6f %.6f" % (layer, min(p.x for p in pts), min(p.y for p in pts),
                                                     max(p.x for p in pts), max(p.y for p in pts)))


top = 341.6 / 0.75
bezier = [(0, 0), (100, top), (200, top), (300, 0)]
boxes.layers.add("SPL")
bmsp.add_open_spline(bezier, degree=3, dxfattribs={"layer": "SPL"})
box_of("SPL", list(BSpline([Vec3(p) for p in bezier], order=4).approximate(400000)))
boxes.layers.add("WAVE")
bmsp.add_open_spline(SPLINE, degree=3, dxfattribs={"layer": "WAVE"})
box_of("WAVE", list(BSpline([Vec3(p) for p in SPLINE], order=4).approximate(400000)))
boxes.layers.add("ELL")
bmsp.add_ellipse((20, 30), major_axis=(40, 25, 0), ratio=0.35, start_param=0.7, end_param=5.1,
                 dxfattribs={"layer": "ELL"})
box_of("ELL", ellipse_points((20, 30, 0), (40, 25, 0), 0.35, 0.7, 5.1, n=400000))
boxes.header["$HANDSEED"] = "FFFF"
boxes.saveas(os.path.join(out, "curve_boxes.dxf"))
with open(os.path.join(out, "curve_boxes.txt"), "w") as f:
    f.write("\n".join(box_lines) + "\n")
