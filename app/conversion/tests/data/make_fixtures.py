#!/usr/bin/python3
# Writes the drawing fixtures of the conversion's tests with ezdxf, an
# independent DXF writer. The results are committed; the tests never run this.
# Usage: /usr/bin/python3 make_fixtures.py [output directory]
import math
import os
import sys

import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def save(doc, name):
    doc.header["$HANDSEED"] = "FFFF"
    doc.saveas(os.path.join(out, name))


def part():
    # A workpiece 100 x 50 (layer WST), two circles and an insert for free
    # macros (layer FREI), a line for a macro of its own (layer NUT) and a
    # text on a layer that no rule selects.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WST", "FREI", "NUT", "AUX"):
        doc.layers.add(name)
    msp.add_lwpolyline([(0, 0), (100, 0), (100, 50), (0, 50)], close=True, dxfattribs={"layer": "WST"})
    msp.add_circle((20, 20), 5, dxfattribs={"layer": "FREI"})
    msp.add_circle((80.0004, 30), 4, dxfattribs={"layer": "FREI"})
    msp.add_line((10, 40), (30, 40), dxfattribs={"layer": "NUT"})
    block = doc.blocks.new(name="DUEBEL")
    block.add_circle((0, 0), 4)
    msp.add_blockref("DUEBEL", (50, 25), dxfattribs={"layer": "FREI"})
    msp.add_text("Notiz", dxfattribs={"layer": "AUX", "insert": (5, 60)})
    save(doc, "part.dxf")


def contours():
    # Contour fixtures: a workpiece 200 x 100 from (0, 0) so that the MPR
    # coordinates are the drawing's; a rectangle with rounded corners (RUND),
    # an open polyline with bulges turning both ways (BULGE), four lines in
    # mixed directions that chain into one closed rectangle (LINES) and an
    # arc with the extrusion (0, 0, -1) (NEG). The arc's world end points and
    # turn direction are computed here with ezdxf and stored beside it.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WST", "RUND", "BULGE", "LINES", "NEG", "SPL", "GAP", "ORDER", "BAD"):
        doc.layers.add(name)
    msp.add_lwpolyline([(0, 0), (200, 0), (200, 100), (0, 100)], close=True, dxfattribs={"layer": "WST"})
    b = math.tan(math.radians(90) / 4)
    msp.add_lwpolyline([(20, 10, 0, 0, 0), (80, 10, 0, 0, b), (90, 20, 0, 0, 0), (90, 60, 0, 0, b),
                        (80, 70, 0, 0, 0), (20, 70, 0, 0, b), (10, 60, 0, 0, 0), (10, 20, 0, 0, b)],
                       format="xyseb", close=True, dxfattribs={"layer": "RUND"})
    msp.add_lwpolyline([(110, 10, 0, 0, 0), (130, 10, 0, 0, 1), (130, 30, 0, 0, -0.5), (150, 30, 0, 0, 0)],
                       format="xyseb", dxfattribs={"layer": "BULGE"})
    for a, e in (((110, 50), (160, 50)), ((160, 80), (160, 50)), ((110, 80), (160, 80)), ((110, 50), (110, 80))):
        msp.add_line(a, e, dxfattribs={"layer": "LINES"})
    # Joining: two lines apart and then the line that closes the gap (GAP);
    # a chain of two lines and a line that meets the chain's start (ORDER);
    # a line with a coordinate beyond what a machine program can hold, from a
    # damaged drawing, and a sound one (BAD). (A non-finite value makes the
    # whole drawing unreadable.)
    for a, e in (((10, 85), (30, 85)), ((40, 85), (60, 85)), ((30, 85), (40, 85))):
        msp.add_line(a, e, dxfattribs={"layer": "GAP"})
    for a, e in (((80, 85), (100, 85)), ((100, 85), (120, 85)), ((70, 85), (80, 85))):
        msp.add_line(a, e, dxfattribs={"layer": "ORDER"})
    msp.add_line((10, 95), (1e12, 95), dxfattribs={"layer": "BAD"})
    msp.add_line((20, 92), (40, 92), dxfattribs={"layer": "BAD"})
    # A SPLINE given only by fit points (SPL); the fit points go to spline_fit.txt.
    fit = [(120, 20), (140, 35), (160, 15), (185, 30)]
    msp.add_spline(fit_points=fit, dxfattribs={"layer": "SPL"})
    with open(os.path.join(out, "spline_fit.txt"), "w") as f:
        for x, y in fit:
            f.write("%.6f %.6f\n" % (x, y))
    arc = msp.add_arc((-40, 60), 10, 0, 90, dxfattribs={"layer": "NEG", "extrusion": (0, 0, -1)})
    start, mid, end = list(arc.vertices([0, 45, 90]))
    centre = arc.ocs().to_wcs(arc.dxf.center)
    cross = (end.x - start.x) * (mid.y - start.y) - (end.y - start.y) * (mid.x - start.x)
    with open(os.path.join(out, "contours_expected.txt"), "w") as f:
        f.write("# start x y, end x y, centre x y, radius, ccw (1) or cw (0)\n")
        f.write("%.6f %.6f %.6f %.6f %.6f %.6f %.6f %d\n"
                % (start.x, start.y, end.x, end.y, centre.x, centre.y, arc.dxf.radius, 1 if cross < 0 else 0))
    save(doc, "contours.dxf")


def write_holes(msp, path):
    # The expected hole centres and diameters in world coordinates, as ezdxf
    # places them (inserts and MINSERT arrays resolved by ezdxf itself).
    rows = []

    def take(e):
        if e.dxftype() == "CIRCLE":
            c = e.ocs().to_wcs(e.dxf.center)
            rows.append((e.dxf.layer, c.x, c.y, 2 * e.dxf.radius))

    for e in msp:
        if e.dxftype() == "CIRCLE":
            take(e)
        elif e.dxftype() == "INSERT":
            for ins in (e.multi_insert() if e.mcount > 1 else [e]):
                for v in ins.virtual_entities():
                    v.dxf.layer = e.dxf.layer
                    take(v)
    with open(path, "w") as f:
        for layer, x, y, du in sorted(rows):
            f.write("%s %.4f %.4f %.4f\n" % (layer, x, y, du))


def holes():
    # A workpiece 600 x 400 with holes for the vertical drilling: four along
    # X, four along Y, a 2 x 2 square, a row drawn out of order, holes of
    # another diameter and of another depth (layer TIEF) between row holes,
    # and a lone hole.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WST", "BOHR", "TIEF"):
        doc.layers.add(name)
    msp.add_lwpolyline([(0, 0), (600, 0), (600, 400), (0, 400)], close=True, dxfattribs={"layer": "WST"})
    for x in (32, 64, 96, 128):
        msp.add_circle((x, 50), 4, dxfattribs={"layer": "BOHR"})
    for y in (100, 132, 164, 196):
        msp.add_circle((300, y), 2.5, dxfattribs={"layer": "BOHR"})
    for x, y in ((400, 300), (432, 300), (400, 332), (432, 332)):
        msp.add_circle((x, y), 5, dxfattribs={"layer": "BOHR"})
    # A row given out of order.
    for x in (40, 104, 72, 136):
        msp.add_circle((x, 250), 3, dxfattribs={"layer": "BOHR"})
    # Equal spacing but another diameter or another depth: never one row.
    msp.add_circle((160, 50), 3, dxfattribs={"layer": "BOHR"})
    msp.add_circle((192, 50), 4, dxfattribs={"layer": "TIEF"})
    msp.add_circle((550, 20), 4, dxfattribs={"layer": "BOHR"})
    # Holes inside inserts: a mirrored one, one scaled (2, 2, 1) and a
    # MINSERT array of 3 columns and 2 rows, turned by 90 degrees.
    block = doc.blocks.new(name="LOCH")
    block.add_circle((10, 0), 2, dxfattribs={"layer": "BOHR"})
    msp.add_blockref("LOCH", (250, 350), dxfattribs={"layer": "BOHR", "xscale": -1})
    msp.add_blockref("LOCH", (480, 150), dxfattribs={"layer": "BOHR", "xscale": 2, "yscale": 2, "zscale": 1})
    array = msp.add_blockref("LOCH", (560, 200), dxfattribs={"layer": "BOHR", "rotation": 90})
    array.grid(size=(2, 3), spacing=(25, 20))
    save(doc, "holes.dxf")
    write_holes(msp, os.path.join(out, "holes.txt"))


def saw():
    # Saw cuts: a workpiece 200 x 100 (layer WST) and the cases of the saw
    # expert, one layer each. Layer E2E holds single lines and a polyline,
    # also inside a rotated and a mirrored insert; their world end points,
    # computed by ezdxf, go to saw_expected.txt ("x0 y0 x1 y1" per cut).
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (200, 0), (200, 100), (0, 100)], close=True, dxfattribs={"layer": "WST"})
    cases = {
        "PAIR": [((0, 0), (100, 0)), ((0, 10), (100, 10))],
        "REVERSED": [((0, 0), (100, 0)), ((100, 10), (0, 10))],
        "RIGHT": [((100, 0), (0, 0)), ((100, 10), (0, 10))],
        "UNEQUAL": [((0, 0), (100, 0)), ((0, 10), (90, 10))],
        "OFFSET": [((0, 0), (100, 0)), ((5, 10), (105, 10))],
        "OPPOSITE": [((0, 0), (100, 0)), ((100, 0), (0, 0))],
        "SAME": [((0, 0), (100, 0)), ((0, 0), (100, 0))],
        "TWOPAIRS": [((0, 50), (0, 90)), ((20, 50), (20, 90)), ((30, 10), (70, 10)), ((70, 5), (30, 5))],
        "SINGLE": [((10, 20), (60, 20))],
        "ZERO": [((40, 40), (40, 40)), ((10, 20), (60, 20))],
    }
    for layer, lines in cases.items():
        for start, end in lines:
            msp.add_line(start, end, dxfattribs={"layer": layer})
    # Three segments, the middle one an arc: each becomes a straight cut.
    msp.add_lwpolyline([(10, 10, 0), (60, 10, 1), (60, 60, 0), (10, 60, 0)], format="xyb",
                       dxfattribs={"layer": "POLY"})

    block = doc.blocks.new(name="NUT")
    block.add_line((0, 0), (30, 0))
    block.add_lwpolyline([(0, 10), (10, 10), (10, 20)])
    msp.add_line((5, 95), (150, 95), dxfattribs={"layer": "E2E"})
    msp.add_blockref("NUT", (100, 30), dxfattribs={"layer": "E2E", "rotation": 30})
    msp.add_blockref("NUT", (160, 60), dxfattribs={"layer": "E2E", "xscale": -1, "rotation": 90})
    expected = []
    for e in msp.query("*[layer=='E2E']"):
        parts = e.virtual_entities() if e.dxftype() == "INSERT" else [e]
        for p in parts:
            if p.dxftype() == "LINE":
                expected.append((p.dxf.start, p.dxf.end))
            elif p.dxftype() == "LWPOLYLINE":
                pts = [p.ocs().to_wcs((x, y, p.dxf.elevation)) for x, y in p.get_points("xy")]
                expected.extend(zip(pts, pts[1:]))
    save(doc, "saw.dxf")
    with open(os.path.join(out, "saw_expected.txt"), "w") as f:
        for a, b in expected:
            f.write("%.9f %.9f %.9f %.9f\n" % (a[0], a[1], b[0], b[1]))


def saw_shuffled():
    # Saw cuts in a scattered order on layer MIX: lines on a coarse grid
    # (many of equal start or end, some identical twins) between polylines,
    # whose segments the saw expert appends unsorted; the tests compare the
    # order of the written cuts with the order the expert's list gives by
    # its own sorted insert.
    import random

    rng = random.Random(32)
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (200, 0), (200, 100), (0, 100)], close=True, dxfattribs={"layer": "WST"})
    grid = lambda: (rng.randrange(0, 200, 20), rng.randrange(0, 100, 20))
    lines = []
    for i in range(600):
        a, b = grid(), grid()
        if a != b:
            lines.append((a, b))
        if i % 25 == 0 and lines:
            lines.append(rng.choice(lines))
    for i, (a, b) in enumerate(lines):
        msp.add_line(a, b, dxfattribs={"layer": "MIX"})
        if i % 15 == 7:
            msp.add_lwpolyline([grid() for _ in range(rng.randrange(2, 6))], dxfattribs={"layer": "MIX"})
    save(doc, "saw_shuffled.dxf")


def hdrill():
    # Horizontal drilling on a workpiece 600 x 400 (layer WST), one layer
    # per case: a line ending on the edge (END), crossing it (CROSS),
    # starting on it (START), a double line (DOUBLE), polylines of 3 and 4
    # vertices outlining a hole (TRI, RECT), one of arcs only (ARCS), a row
    # along the left edge (ROW), a row along the bottom edge (YP) and
    # inserts of a block 30 long in X and 8 in Y, turned by 90 degrees (INS).
    # The inserts' world start, depth, diameter and direction come from
    # ezdxf (hdrill_expected.txt: "x y depth diameter angle" per insert).
    from ezdxf import bbox

    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (600, 0), (600, 400), (0, 400)], close=True, dxfattribs={"layer": "WST"})
    lines = {
        "END": [((500, 100), (600, 100))],
        "CROSS": [((580, 100), (630, 100))],
        "START": [((0, 100), (35, 100))],
        "DOUBLE": [((0, 40), (30, 40)), ((0, 48), (30, 48))],
        "ROW": [((0, 64), (20, 64)), ((0, 32), (20, 32)), ((0, 96), (20, 96))],
        "YP": [((100, 0), (100, 20)), ((132, 0), (132, 20))],
    }
    for layer, pairs in lines.items():
        for a, e in pairs:
            msp.add_line(a, e, dxfattribs={"layer": layer})
    msp.add_lwpolyline([(200, 0), (200, 30), (208, 30)], dxfattribs={"layer": "TRI"})
    msp.add_lwpolyline([(100, 0), (100, 35), (108, 35), (108, 0)], close=True, dxfattribs={"layer": "RECT"})
    msp.add_lwpolyline([(300, 200, 0.5), (320, 200, 0.5), (320, 220, 0.5), (300, 220, 0.5)], format="xyb",
                       close=True, dxfattribs={"layer": "ARCS"})
    block = doc.blocks.new(name="HB")
    block.add_lwpolyline([(0, -4), (30, -4), (30, 4), (0, 4)], close=True)
    inserts = [msp.add_blockref("HB", (300, 0), dxfattribs={"layer": "INS", "rotation": 90}),
               msp.add_blockref("HB", (400, 0), dxfattribs={"layer": "INS", "rotation": 90})]
    save(doc, "hdrill.dxf")
    box = bbox.extents(block)
    with open(os.path.join(out, "hdrill_expected.txt"), "w") as f:
        for ins in inserts:
            p = ins.dxf.insert
            f.write("%.6f %.6f %.6f %.6f %.6f\n" % (p.x, p.y, box.size.x, box.size.y, ins.dxf.rotation % 360))


def polygons():
    # Polygon groups on a workpiece 200 x 100 (layer WST): two lines apart
    # (PA), two lines whose gap vanishes at one decimal (PB), a quarter arc
    # turning counter-clockwise (PC) and an insert, which has no contour of
    # its own (PE).
    # The arc's world start, end and centre come from ezdxf
    # (polygons_expected.txt: "sx sy ex ey cx cy").
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (200, 0), (200, 100), (0, 100)], close=True, dxfattribs={"layer": "WST"})
    msp.add_line((10, 10), (50, 10), dxfattribs={"layer": "PA"})
    msp.add_line((60, 30), (90, 30), dxfattribs={"layer": "PA"})
    msp.add_line((10, 50), (40, 50), dxfattribs={"layer": "PB"})
    msp.add_line((40.04, 50), (70, 50), dxfattribs={"layer": "PB"})
    arc = msp.add_arc((150, 50), 20, 0, 90, dxfattribs={"layer": "PC"})
    mark = doc.blocks.new(name="MARKE")
    mark.add_line((0, 0), (10, 0))
    msp.add_blockref("MARKE", (20, 80), dxfattribs={"layer": "PE"})
    save(doc, "polygons.dxf")
    start, end = arc.start_point, arc.end_point
    centre = arc.dxf.center
    with open(os.path.join(out, "polygons_expected.txt"), "w") as f:
        f.write("%.6f %.6f %.6f %.6f %.6f %.6f\n" % (start.x, start.y, end.x, end.y, centre.x, centre.y))


def degenerate():
    # Degenerate contour entities among sound ones (layer DEG): two arcs of
    # radius 0, a line of length 0, a polyline whose vertices all coincide,
    # between them a line and an arc that are sound. The workpiece 100 x 50
    # from (0, 0) keeps the drawing's coordinates.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WST", "DEG"):
        doc.layers.add(name)
    msp.add_lwpolyline([(0, 0), (100, 0), (100, 50), (0, 50)], close=True, dxfattribs={"layer": "WST"})
    msp.add_arc((20, 20), 0, 0, 90, dxfattribs={"layer": "DEG"})
    msp.add_line((10, 10), (30, 10), dxfattribs={"layer": "DEG"})
    msp.add_arc((70, 20), 0, 10, 200, dxfattribs={"layer": "DEG"})
    msp.add_line((40, 40), (40, 40), dxfattribs={"layer": "DEG"})
    msp.add_lwpolyline([(60, 40), (60, 40), (60, 40)], dxfattribs={"layer": "DEG"})
    msp.add_arc((80, 30), 10, 0, 90, dxfattribs={"layer": "DEG"})
    save(doc, "degenerate.dxf")


def template_fill():
    # Four holes of the same rule whose macros fill their parameters from
    # the same template, each from its own entity: two on layer B, whose name
    # carries no number, one on B_20, and one on B with the add-on's variant
    # record of a single hole ("#XA#YA#DU#TI#"), which adds parameters of its
    # own to the template for that hole only. Each has a diameter of its own,
    # so that no two are drilled as a row. The hole on B_20 is drawn twice,
    # as drawings often hold an entity twice: it is drilled once.
    # The workpiece 200 x 150 from (0, 0) keeps the drawing's coordinates.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WST", "B", "B_20"):
        doc.layers.add(name)
    doc.appids.new("DORVAN_POST")
    msp.add_lwpolyline([(0, 0), (200, 0), (200, 150), (0, 150)], close=True, dxfattribs={"layer": "WST"})
    msp.add_circle((10, 10), 4, dxfattribs={"layer": "B"})
    for _ in range(2):
        msp.add_circle((45, 30), 3.5, dxfattribs={"layer": "B_20"})
    variant = msp.add_circle((70, 75), 2, dxfattribs={"layer": "B"})
    variant.set_xdata("DORVAN_POST", [(1000, "#150#140#6#25#")])
    msp.add_circle((130, 40), 2.5, dxfattribs={"layer": "B"})
    save(doc, "template_fill.dxf")


part()
contours()
holes()
saw()
saw_shuffled()
hdrill()
polygons()
degenerate()
template_fill()
