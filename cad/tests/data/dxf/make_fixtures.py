#!/usr/bin/python3
# Writes the DXF fixtures of the reader's tests with ezdxf, an independent
# DXF writer. The results are committed; the tests never run this script.
# Usage: /usr/bin/python3 make_fixtures.py [output directory]
import os
import sys

import ezdxf
from ezdxf.math import Vec3

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
DOWN = (0, 0, -1)


def save(doc, name):
    doc.header["$HANDSEED"] = "FFFF"
    doc.saveas(os.path.join(out, name))


def extrusion():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    doc.layers.add("OCS", color=3)
    blk = doc.blocks.new("MARK")
    blk.add_line((0, 0), (1, 0))
    msp.add_arc((10, 5), 2, 0, 90, dxfattribs={"layer": "OCS", "extrusion": DOWN})
    msp.add_circle((-4, 3), 1.5, dxfattribs={"layer": "OCS", "extrusion": DOWN})
    msp.add_lwpolyline([(0, 0), (5, 0), (5, 5)], dxfattribs={"layer": "OCS", "extrusion": DOWN, "elevation": 2.5})
    msp.add_blockref("MARK", (7, 8), dxfattribs={"layer": "OCS", "extrusion": DOWN})
    msp.add_ellipse((1, 2, 0), major_axis=(3, 0, 0), ratio=0.5, start_param=0.5, end_param=2.0,
                    dxfattribs={"layer": "OCS", "extrusion": DOWN})
    msp.add_circle((0, 0), 1)  # default extrusion
    save(doc, "extrusion.dxf")


def bulges():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    # x, y, start width, end width, bulge
    msp.add_lwpolyline([(0, 0, 0, 0, -0.5), (10, 0, 0, 0, 2.5), (10, 10, 0, 0, 0), (0, 10, 0, 0, 1.0)],
                       format="xyseb", close=True, dxfattribs={"layer": "LW"})
    pl = msp.add_polyline2d([(0, 0), (20, 0), (20, 20)], close=True, dxfattribs={"layer": "P2D"})
    pl.vertices[0].dxf.bulge = -0.25
    pl.vertices[1].dxf.bulge = 1.5
    pl.vertices[2].dxf.bulge = 0.75  # on the closing segment
    save(doc, "bulges.dxf")
    # A light-weight polyline whose vertices carry no group 42 at all.
    doc = ezdxf.new("R2000")
    doc.modelspace().add_lwpolyline([(1, 1), (2, 1), (2, 3)], format="xy")
    save(doc, "lwpolyline_no_bulge.dxf")


def splines():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    pts = [(0, 0), (2, 4), (5, -1), (8, 3), (10, 0)]
    msp.add_open_spline(pts, degree=3, dxfattribs={"layer": "OPEN"})
    closed = msp.add_spline(dxfattribs={"layer": "PERIODIC"})
    closed.set_closed([(0, 0, 0), (4, 0, 0), (4, 4, 0), (0, 4, 0)], degree=3)
    msp.add_rational_spline([(0, 0), (1, 2), (3, 2), (4, 0)], weights=[1, 0.5, 2, 1], degree=3,
                            dxfattribs={"layer": "RATIONAL"})
    msp.add_spline(fit_points=[(0, 0), (3, 2), (6, 0), (9, 2)], dxfattribs={"layer": "FIT"})
    # Fit points with end tangents: leaves along +Y, arrives along -X.
    tangent = msp.add_spline(fit_points=[(0, 0, 0), (4, 3, 1), (8, 0, 0)], dxfattribs={"layer": "FITTAN"})
    tangent.dxf.start_tangent = (0, 1, 0)
    tangent.dxf.end_tangent = (-1, 0, 0)
    save(doc, "splines.dxf")


def inserts():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    inner = doc.blocks.new("INNER")
    inner.add_circle((0, 0), 1, dxfattribs={"layer": "IN"})
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (2, 0))
    outer.add_line((0, 0), (3, 0))
    tagged = doc.blocks.new("TAGGED")
    tagged.add_attdef("NAME", (0, 0))
    tagged.add_attdef("DEPTH", (0, -1))
    tagged.add_line((0, 0), (1, 1))
    msp.add_blockref("INNER", (1, 1), dxfattribs={"xscale": 2, "yscale": 2, "zscale": 2})
    msp.add_blockref("INNER", (2, 2), dxfattribs={"rotation": 30})
    msp.add_blockref("INNER", (3, 3), dxfattribs={"xscale": -1})
    msp.add_blockref("INNER", (4, 4), dxfattribs={"xscale": 3, "yscale": 0.5})
    msp.add_blockref("OUTER", (5, 5))
    ins = msp.add_blockref("TAGGED", (6, 6))
    ins.add_attrib("NAME", "Platte", (6, 6))
    ins.add_attrib("DEPTH", "19", (6, 5))
    msp.add_blockref("INNER", (0, 0), dxfattribs={"row_count": 3, "column_count": 4,
                                                   "row_spacing": 10, "column_spacing": 20})
    save(doc, "inserts.dxf")


def eed():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for app in ("MOXA", "MOXB"):
        doc.appids.new(app)
    a = msp.add_line((0, 0), (1, 0), dxfattribs={"layer": "E"})
    a.set_xdata("MOXB", [(1040, 9.5), (1070, 3)])
    a.set_xdata("MOXA", [(1000, "Bohrung"), (1040, 2.25), (1070, 5), (1071, 70000)])
    b = msp.add_circle((0, 0), 2, dxfattribs={"layer": "E"})
    b.set_xdata("MOXA", [(1070, 7), (1010, (1, 2, 3))])
    msp.add_circle((5, 5), 1, dxfattribs={"layer": "E"})
    save(doc, "eed.dxf")


def r12_cp1252():
    doc = ezdxf.new("R12")
    doc.encoding = "cp1252"
    msp = doc.modelspace()
    doc.layers.add("Bohrung_Ø8", color=1)
    doc.layers.add("Säge", color=5)
    msp.add_polyline2d([(0, 0), (10, 0), (10, 5)], dxfattribs={"layer": "Säge"})
    msp.add_circle((3, 3), 4, dxfattribs={"layer": "Bohrung_Ø8"})
    save(doc, "r12_cp1252.dxf")


def r2007_utf8():
    doc = ezdxf.new("R2007")
    msp = doc.modelspace()
    doc.layers.add("Fräsen_Ω", color=2)
    doc.layers.add("ESCAPED", color=4)
    msp.add_line((0, 0), (1, 1), dxfattribs={"layer": "Fräsen_Ω"})
    msp.add_line((0, 0), (2, 2), dxfattribs={"layer": "ESCAPED"})
    path = os.path.join(out, "r2007_utf8.dxf")
    save(doc, "r2007_utf8.dxf")
    # Some writers escape characters even in UTF-8 files: "Ä" and "€" as \U+XXXX.
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("\nESCAPED\n", "\nL\\U+00C4nge_\\U+20AC\n")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def werkstueck(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    doc.layers.add("KONTUR", color=7)
    doc.layers.add("BOHRUNG_8", color=1)
    doc.layers.add("BOHRUNG_5", color=3)
    doc.layers.add("SAEGE", color=5)
    msp.add_lwpolyline([(0, 0), (600, 0), (600, 400), (0, 400)], close=True, dxfattribs={"layer": "KONTUR"})
    for x, y in ((37, 37), (563, 37), (563, 363), (37, 363)):
        msp.add_circle((x, y), 4, dxfattribs={"layer": "BOHRUNG_8"})
    for x in (100, 132, 164):
        msp.add_circle((x, 200), 2.5, dxfattribs={"layer": "BOHRUNG_5"})
    msp.add_line((300, 0), (300, 400), dxfattribs={"layer": "SAEGE"})
    doc.header["$HANDSEED"] = "FFFF"
    doc.saveas(path)


if __name__ == "__main__":
    extrusion()
    bulges()
    splines()
    inserts()
    eed()
    r12_cp1252()
    r2007_utf8()
    if len(sys.argv) > 2:
        werkstueck(sys.argv[2])
