#!/usr/bin/python3
# Writes the placement fixtures of the conversion's tests with ezdxf, an
# independent DXF writer and reader, and beside each drawing the world
# geometry that ezdxf computes for it. The results are committed; the tests
# never run this.
# Usage: /usr/bin/python3 make_geometry.py [output directory]
#
#   extrusion.dxf/.txt   one entity of each kind with the extrusion (0, 0, -1),
#                        each on its own layer, and an anchor line (ANCHOR)
#   scaled.dxf/.txt      a full ellipse, a spline and a bulged polyline, each in
#                        a block of its own, inserted at the scales 0.1, 1,
#                        13.39 and -13.39
#   sections.dxf         lines split over three ENTITIES sections
#   nested.dxf/.txt      generated chains of nested inserts (fixed random start)
#   curve_ends.dxf/.txt  curves each followed by a line from the curve's end
#   ellipse_fit.dxf/.txt ellipses and elliptic arcs near a circle in model
#                        space and in blocks inserted at the scales 2 and
#                        13.39, their points by a flattening at 0.0002
#   half_arcs.dxf/.txt   arcs of 179 to 359 degrees at radii from 0.5 to
#                        2681.667, each in a cell of its own: counter-
#                        clockwise ARCs whose chord lies level, and clockwise
#                        one-segment polylines turned by odd angles
#   spline_bezier.dxf/.txt, spline_bezier_rational.dxf/.txt
#                        a closed periodic cubic spline of Bezier pieces
#                        (each piece's last control point repeated as the
#                        next one's first, every inner knot four-fold), the
#                        drawing's only entity, plain and rational; the
#                        case's cell holds it
#
# The .txt files hold lines of these forms (world coordinates):
#   BOX layer xmin ymin xmax ymax   extents of the layer's entity and ANCHOR
#   P layer x y                     a point of the layer's entity
#   CASE name x0 y0 x1 y1 x y       a case: its cell and the start point of
#                                   its entity, whose elements follow:
#   ARC cx cy r ccw sx sy ex ey     an arc, ccw 1 counter-clockwise, 0 clockwise
#   CIRCLE cx cy r ccw
#   LINE sx sy ex ey
#   CURVE ccw                       an elliptic arc (ccw as for ARC) or a
#                                   spline (-1), its points in its direction
#   P x y                           following as P lines
import math
import os
import random
import sys

import ezdxf
from ezdxf import path
from ezdxf.math import Vec3

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
NEG = (0, 0, -1)


def save(doc, name):
    doc.header["$HANDSEED"] = "FFFF"
    doc.saveas(os.path.join(out, name))


def world_points(entity):
    """Dense world points of an entity, by ezdxf's own paths."""
    if entity.dxftype() == "INSERT":
        pts = []
        for e in entity.virtual_entities():
            pts += world_points(e)
        return pts
    return [Vec3(p) for p in path.make_path(entity).flattening(0.001, segments=4)]


def extrusion():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    layers = ["ANCHOR", "LINE", "SPLINE", "ELLIPSE", "POLY3D", "ARC", "CIRCLE", "LWPOLY", "POLY2D", "INSERT"]
    for name in layers:
        doc.layers.add(name)
    ents = {}
    # The anchor lies on the other side of the origin from where a wrongly
    # placed entity would land, so the workpiece's size tells both apart.
    ents["ANCHOR"] = msp.add_line((0, -100), (100, -100), dxfattribs={"layer": "ANCHOR"})
    a = {"extrusion": NEG}
    ents["LINE"] = msp.add_line((200, 0), (300, 0), dxfattribs=dict(a, layer="LINE"))
    ents["SPLINE"] = msp.add_open_spline([(200, 0), (230, 40), (270, -20), (300, 10)], degree=3,
                                         dxfattribs=dict(a, layer="SPLINE"))
    ents["ELLIPSE"] = msp.add_ellipse((250, 0), major_axis=(40, 0, 0), ratio=0.5, start_param=0,
                                      end_param=math.pi, dxfattribs=dict(a, layer="ELLIPSE"))
    ents["POLY3D"] = msp.add_polyline3d([(200, 0, 0), (250, 30, 0), (300, 0, 0)],
                                        dxfattribs=dict(a, layer="POLY3D"))
    ents["ARC"] = msp.add_arc((250, 0), 30, 0, 90, dxfattribs=dict(a, layer="ARC"))
    ents["CIRCLE"] = msp.add_circle((250, 10), 20, dxfattribs=dict(a, layer="CIRCLE"))
    ents["LWPOLY"] = msp.add_lwpolyline([(200, 0, 0, 0, 0), (250, 0, 0, 0, 0.5), (300, 20, 0, 0, 0)],
                                        format="xyseb", dxfattribs=dict(a, layer="LWPOLY"))
    p2 = msp.add_polyline2d([(200, 0), (250, 0), (300, 20)], dxfattribs=dict(a, layer="POLY2D"))
    p2.vertices[1].dxf.bulge = -0.5
    ents["POLY2D"] = p2
    block = doc.blocks.new(name="PART")
    block.add_line((0, 0), (50, 0), dxfattribs={"layer": "INSERT"})
    block.add_arc((50, 20), 20, 270, 0, dxfattribs={"layer": "INSERT"})
    ents["INSERT"] = msp.add_blockref("PART", (250, 0), dxfattribs=dict(a, layer="INSERT", rotation=30))
    save(doc, "extrusion.dxf")
    anchor = world_points(ents["ANCHOR"])
    with open(os.path.join(out, "extrusion.txt"), "w") as f:
        for name in layers[1:]:
            pts = world_points(ents[name])
            allp = pts + anchor
            f.write("BOX %s %.6f %.6f %.6f %.6f\n" % (name, min(p.x for p in allp), min(p.y for p in allp),
                                                       max(p.x for p in allp), max(p.y for p in allp)))
            for p in pts:
                f.write("P %s %.4f %.4f\n" % (name, p.x, p.y))


def scaled():
    # Each curve's block is inserted four times, along a row of its own; the
    # frame on WST holds all of them.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WST", "ELL", "SPL", "BUL"):
        doc.layers.add(name)
    b = doc.blocks.new(name="ELL")
    b.add_ellipse((0, 0), major_axis=(10, 3, 0), ratio=0.4, dxfattribs={"layer": "ELL"})
    b = doc.blocks.new(name="SPL")
    b.add_open_spline([(-10, 0), (-6, 8), (0, -6), (5, 9), (10, 0)], degree=3, dxfattribs={"layer": "SPL"})
    b = doc.blocks.new(name="BUL")
    b.add_lwpolyline([(-10, 0, 0, 0, 0.6), (0, 0, 0, 0, -1.2), (10, 0, 0, 0, 0)], format="xyseb",
                     dxfattribs={"layer": "BUL"})
    scales = [0.1, 1.0, 13.39, -13.39]
    cases = []
    for row, name in enumerate(("ELL", "SPL", "BUL")):
        for col, s in enumerate(scales):
            at = (200 + 400 * col, 200 + 400 * row)
            ins = msp.add_blockref(name, at, dxfattribs={"xscale": s, "yscale": abs(s), "zscale": abs(s)})
            cases.append(("%s%d" % (name, col), at, ins))
    msp.add_lwpolyline([(0, 0), (1600, 0), (1600, 1200), (0, 1200)], close=True, dxfattribs={"layer": "WST"})
    save(doc, "scaled.dxf")
    with open(os.path.join(out, "scaled.txt"), "w") as f:
        for name, at, ins in cases:
            write_case(f, name, (at[0] - 200, at[1] - 200, at[0] + 200, at[1] + 200), ins)


def sections():
    # Ten lines in the first section, eight and seven in two more; the file
    # is written whole by ezdxf, then its ENTITIES section is cut in three.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    doc.layers.add("L")
    for i in range(25):
        msp.add_line((0, 10 * i), (100, 10 * i), dxfattribs={"layer": "L"})
    path_ = os.path.join(out, "sections.dxf")
    save(doc, "sections.dxf")
    with open(path_) as f:
        lines = f.read().split("\n")
    start = next(i for i in range(len(lines) - 1) if lines[i].strip() == "2" and lines[i + 1] == "ENTITIES")
    heads = [i for i in range(start, len(lines) - 1)
             if lines[i].strip() == "0" and lines[i + 1] == "LINE"]
    cut = "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES".split("\n")
    for at in (heads[18], heads[10]):
        lines[at:at] = cut
    with open(path_, "w") as f:
        f.write("\n".join(lines))


def arc_record(e, forward=True):
    """An ARC or CIRCLE (virtual, in any extrusion) in world terms; an arc
    run backwards (a clockwise bulge exploded) turns the other way."""
    c = e.ocs().to_wcs(e.dxf.center)
    ccw = 1 if (e.dxf.extrusion.z > 0) == forward else 0
    if e.dxftype() == "CIRCLE":
        return "CIRCLE %.6f %.6f %.6f %d" % (c.x, c.y, e.dxf.radius, ccw)
    s, t = (e.start_point, e.end_point) if forward else (e.end_point, e.start_point)
    return "ARC %.6f %.6f %.6f %d %.6f %.6f %.6f %.6f" % (c.x, c.y, e.dxf.radius, ccw, s.x, s.y, t.x, t.y)


def flatten(insert):
    """The innermost entities of an insert chain, in world coordinates."""
    for e in insert.virtual_entities():
        if e.dxftype() == "INSERT":
            yield from flatten(e)
        else:
            yield e


def records(e, distance=0.0005):
    """The expected elements of a world entity in its own direction, and its
    start point; a curve's points at most `distance` from it."""
    kind = e.dxftype()
    if kind in ("ARC", "CIRCLE"):
        angle = e.dxf.start_angle if kind == "ARC" else 0
        first = e.ocs().to_wcs(Vec3.from_deg_angle(angle, e.dxf.radius) + e.dxf.center)
        return [arc_record(e)], first
    if kind == "LWPOLYLINE":
        first = e.ocs().to_wcs(Vec3(e.get_points("xy")[0]))
        at = first
        recs = []
        # ezdxf explodes a clockwise bulge as a counter-clockwise arc from
        # the segment's end to its start: the records follow the polyline.
        for part in e.virtual_entities():
            if part.dxftype() == "LINE":
                s, t = part.dxf.start, part.dxf.end
                recs.append("LINE %.6f %.6f %.6f %.6f" % (s.x, s.y, t.x, t.y))
                at = t
            else:
                forward = part.start_point.isclose(at, abs_tol=1e-6)
                recs.append(arc_record(part, forward))
                at = part.end_point if forward else part.start_point
        return recs, first
    if kind == "ELLIPSE":
        # Points on the ellipse itself: a path would stand in Bezier curves
        # for it, off by about 2.7e-4 of its size (0.03 at a major axis of 140).
        pts = [Vec3(p) for p in e.flattening(distance, segments=16)]
        ccw = 1 if e.dxf.extrusion.z > 0 else 0
        return ["CURVE %d" % ccw] + ["P %.4f %.4f" % (p.x, p.y) for p in pts], pts[0]
    if kind == "SPLINE":
        pts = [Vec3(p) for p in path.make_path(e).flattening(0.001, segments=4)]
        return ["CURVE -1"] + ["P %.4f %.4f" % (p.x, p.y) for p in pts], pts[0]
    raise ValueError(kind)


def write_case(f, name, cell, insert_or_entity, distance=0.0005):
    ents = list(flatten(insert_or_entity)) if insert_or_entity.dxftype() == "INSERT" else [insert_or_entity]
    (e,) = ents
    recs, first = records(e, distance)
    f.write("CASE %s %.1f %.1f %.1f %.1f %.6f %.6f\n" % ((name,) + tuple(cell) + (first.x, first.y)))
    for r in recs:
        f.write(r + "\n")


def nested():
    rnd = random.Random(4711)
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    doc.layers.add("WST")
    doc.layers.add("K")
    # The innermost blocks: one curve each, with either extrusion.
    inner = []
    for ext in ((0, 0, 1), NEG):
        tag = "P" if ext[2] > 0 else "N"
        a = {"layer": "K", "extrusion": ext}
        b = doc.blocks.new(name="ARC" + tag, base_point=(3, -2))
        b.add_arc((4, 1), 9, 20, 250, dxfattribs=a)
        b = doc.blocks.new(name="CIR" + tag)
        b.add_circle((2, 3), 7, dxfattribs=a)
        b = doc.blocks.new(name="BUL" + tag)
        b.add_lwpolyline([(-8, 0, 0, 0, 0.7), (2, 4, 0, 0, 0), (8, 4, 0, 0, -1.6), (12, -2, 0, 0, 0)],
                         format="xyseb", dxfattribs=a)
        b = doc.blocks.new(name="ELL" + tag, base_point=(-1, 2))
        b.add_ellipse((1, 1), major_axis=(8, 3, 0), ratio=0.45, start_param=0.4, end_param=4.1, dxfattribs=a)
        inner += ["ARC" + tag, "CIR" + tag, "BUL" + tag, "ELL" + tag]

    def placement():
        signs = rnd.choice([(1, 1), (-1, 1), (1, -1), (-1, -1)])
        k = rnd.choice([1.0, 2.0, 0.5, 1.5])
        return {"xscale": signs[0] * k, "yscale": signs[1] * k, "zscale": k,
                "rotation": rnd.choice([0, 30, 90, 180]),
                "extrusion": rnd.choice([(0, 0, 1), NEG])}

    cell = 500
    columns = 20
    cases = []
    count = 320
    for n in range(count):
        levels = 2 if n % 2 == 0 else 3
        child = inner[n % len(inner)]
        for level in range(levels - 1):
            name = "C%d_%d" % (n, level)
            b = doc.blocks.new(name=name, base_point=(rnd.choice([0, 5, -7]), rnd.choice([0, 4])))
            b.add_blockref(child, (rnd.uniform(-10, 10), rnd.uniform(-10, 10)), dxfattribs=placement())
            child = name
        x0, y0 = (n % columns) * cell, (n // columns) * cell
        centre = Vec3(x0 + cell / 2, y0 + cell / 2)
        attrs = placement()
        attrs["layer"] = "K"
        ins = msp.add_blockref(child, (0, 0), dxfattribs=attrs)
        # Moved so that the case's geometry sits in the middle of its cell;
        # the insertion point of an insert with the extrusion (0, 0, -1) is
        # in its object coordinate system.
        pts = []
        for e in flatten(ins):
            pts += [Vec3(p) for p in path.make_path(e).flattening(0.01)]
        mid = (Vec3(min(p.x for p in pts), min(p.y for p in pts)) + Vec3(max(p.x for p in pts),
                                                                           max(p.y for p in pts))) * 0.5
        shift = centre - mid
        ins.dxf.insert = ins.ocs().from_wcs(shift)
        cases.append((n, x0, y0, ins))
    rows = (count + columns - 1) // columns
    msp.add_lwpolyline([(0, 0), (columns * cell, 0), (columns * cell, rows * cell), (0, rows * cell)], close=True,
                       dxfattribs={"layer": "WST"})
    save(doc, "nested.dxf")
    with open(os.path.join(out, "nested.txt"), "w") as f:
        for n, x0, y0, ins in cases:
            write_case(f, "N%d" % n, (x0, y0, x0 + cell, y0 + cell), ins)


def curve_ends():
    # Elliptic arcs and splines of fit points, each followed by a line that
    # starts at the curve's end point as ezdxf computes it.
    rnd = random.Random(815)
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    doc.layers.add("WST")
    doc.layers.add("K")
    cases = []
    cell = 200
    for n in range(40):
        x0, y0 = (n % 10) * cell, (n // 10) * cell
        c = Vec3(x0 + 100, y0 + 100)
        if n % 2 == 0:
            e = msp.add_ellipse(c, major_axis=Vec3.from_deg_angle(rnd.uniform(0, 180), rnd.uniform(20, 60)),
                                ratio=rnd.uniform(0.2, 0.9), start_param=rnd.uniform(0, 3),
                                end_param=rnd.uniform(3.5, 6), dxfattribs={"layer": "K"})
            pts = records(e)[0][1:]
        else:
            fit = [c + Vec3(-60, 0), c + Vec3(rnd.uniform(-40, -10), rnd.uniform(10, 50)),
                   c + Vec3(rnd.uniform(0, 20), rnd.uniform(-50, -10)), c + Vec3(60, rnd.uniform(-20, 20))]
            e = msp.add_spline(fit_points=fit, dxfattribs={"layer": "K"})
            pts = records(e)[0][1:]
        end = Vec3(float(pts[-1].split()[1]), float(pts[-1].split()[2]))
        msp.add_line(end, end + Vec3(0, -5 if end.y > c.y else 5), dxfattribs={"layer": "K"})
        cases.append((n, x0, y0, e))
    msp.add_lwpolyline([(0, 0), (10 * cell, 0), (10 * cell, 4 * cell), (0, 4 * cell)], close=True,
                       dxfattribs={"layer": "WST"})
    save(doc, "curve_ends.dxf")
    with open(os.path.join(out, "curve_ends.txt"), "w") as f:
        for n, x0, y0, e in cases:
            write_case(f, "E%d" % n, (x0, y0, x0 + cell, y0 + cell), e)


def ellipse_fit():
    # Ellipses near a circle, the major axis near 138 degrees, each in a cell
    # of its own inside the frame on WST: the whole ellipse of semi-axes 21.6
    # and 19.1 in model space and in a block inserted at the scales 2 and
    # 13.39, and elliptic arcs of nearly the same ellipse whose fitted arcs
    # bend away from the curve between the points a coarse measure looks at,
    # in model space and in blocks at 2 and 13.39.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WST", "K"):
        doc.layers.add(name)

    def ellipse(layout, centre, a, b, angle, start=0.0, end=math.tau):
        return layout.add_ellipse(centre, major_axis=Vec3.from_deg_angle(angle, a), ratio=b / a, start_param=start,
                                  end_param=end, dxfattribs={"layer": "K"})

    ellipse(doc.blocks.new(name="OVAL"), (0, 0), 21.6, 19.1, 138)
    ellipse(doc.blocks.new(name="ARC2"), (0, 0), 21.761213, 19.113024, 132.0253, 0.0773, 3.498)
    ellipse(doc.blocks.new(name="ARC13"), (0, 0), 21.507104, 19.031511, 138.4945, 2.1953, 4.5886)
    cases = [("MODEL", (0, 0, 100, 100), ellipse(msp, (50, 50), 21.6, 19.1, 138)),
             ("ARC", (0, 100, 100, 200), ellipse(msp, (50, 150), 21.55892, 19.112201, 138.289, 1.4623, 5.485))]
    for name, block, cell, s in (("X2", "OVAL", (100, 0, 200, 100), 2.0), ("ARC2", "ARC2", (100, 100, 200, 200), 2.0),
                                 ("X13", "OVAL", (200, 0, 800, 600), 13.39),
                                 ("ARC13", "ARC13", (800, 0, 1400, 600), 13.39)):
        at = ((cell[0] + cell[2]) / 2, (cell[1] + cell[3]) / 2)
        cases.append((name, cell, msp.add_blockref(block, at, dxfattribs={"xscale": s, "yscale": s, "zscale": s})))
    msp.add_lwpolyline([(0, 0), (1400, 0), (1400, 600), (0, 600)], close=True, dxfattribs={"layer": "WST"})
    save(doc, "ellipse_fit.dxf")
    with open(os.path.join(out, "ellipse_fit.txt"), "w") as f:
        for name, cell, e in cases:
            write_case(f, name, cell, e, distance=0.0002)


def spline_bezier():
    # Seven cubic Bezier pieces around (100, 80), tangent to each other, as
    # one closed periodic SPLINE (flags 11) on KONTUR: 28 control points, all
    # at z = 0, of which each piece's last and the next one's first are the
    # same point; knots 0 0 0 0 1 1 1 1 ... 7 7 7 7. The rational one (flags
    # 15) weighs piece k's control points (1, 0.6, 1.5, 1) times 1 + 0.3 k, so
    # that the weights of a repeated point differ.
    n = 7
    anchors, tangents = [], []
    for k in range(n):
        a = math.tau * k / n
        r = 40 + 8 * math.cos(3 * a)
        anchors.append(Vec3(100 + r * math.cos(a), 80 + r * math.sin(a)))
        tangents.append(Vec3(-math.sin(a), math.cos(a)))
    cvs, weights = [], []
    for k in range(n):
        a, b = anchors[k], anchors[(k + 1) % n]
        cvs += [a, a + tangents[k] * 12, b - tangents[(k + 1) % n] * 12, b]
        weights += [w * (1 + 0.3 * k) for w in (1, 0.6, 1.5, 1)]
    for name, rational in (("spline_bezier", False), ("spline_bezier_rational", True)):
        doc = ezdxf.new("R2000")
        doc.layers.add("KONTUR")
        e = doc.modelspace().add_spline(dxfattribs={"layer": "KONTUR", "flags": 15 if rational else 11, "degree": 3})
        e.control_points = cvs
        e.knots = [float(k) for k in range(n + 1) for _ in range(4)]
        if rational:
            e.weights = weights
        save(doc, name + ".dxf")
        # The curve's own points (a path would stand in cubic pieces for the
        # rational one).
        pts = [Vec3(p) for p in e.construction_tool().flattening(0.00025, segments=4)]
        with open(os.path.join(out, name + ".txt"), "w") as f:
            f.write("CASE BEZIER 0.0 0.0 200.0 200.0 %.6f %.6f\nCURVE -1\n" % (pts[0].x, pts[0].y))
            for p in pts:
                f.write("P %.4f %.4f\n" % (p.x, p.y))


def half_arcs():
    # Arcs near half a circle, and a nearly full one, where the centre that a
    # machine rebuilds from rounded numbers moves far: one row of cells per
    # radius, one column per span and direction; the workpiece (WST) from
    # the origin keeps the drawing's coordinates.
    spans = (179, 179.9, 180, 180.1, 181, 270, 359)
    radii = (0.5, 7.43337, 100, 2681.667)
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WST", "K"):
        doc.layers.add(name)
    cases = []
    y0 = 0.0
    for row, r in enumerate(radii):
        size = 2.4 * r + 4
        for col in range(2 * len(spans)):
            span = spans[col // 2]
            x0 = col * size
            # Odd decimals, less than half a unit from the cell's middle.
            centre = Vec3(x0 + size / 2 + (0.123457 * (row + 1)) % 1 - 0.5,
                          y0 + size / 2 + (0.345679 * (col + 1)) % 1 - 0.5)
            name = "%s_%g_%g" % ("ccw" if col % 2 == 0 else "cw", span, r)
            if col % 2 == 0:
                # The chord lies level: the end points round alike.
                start = 90 - span / 2
                e = msp.add_arc(centre, r, start, start + span, dxfattribs={"layer": "K"})
            else:
                # Clockwise from an odd angle, as a polyline of one bulge.
                a = math.radians(17.3 + 23.9 * col + 7.1 * row)
                p = centre + Vec3(math.cos(a), math.sin(a)) * r
                q = centre + Vec3(math.cos(a - math.radians(span)), math.sin(a - math.radians(span))) * r
                bulge = -math.tan(math.radians(span) / 4)
                e = msp.add_lwpolyline([(p.x, p.y, 0, 0, bulge), (q.x, q.y, 0, 0, 0)], format="xyseb",
                                       dxfattribs={"layer": "K"})
            cases.append((name, (x0, y0, x0 + size, y0 + size), e))
        y0 += size
    width = 2 * len(spans) * (2.4 * radii[-1] + 4)
    msp.add_lwpolyline([(0, 0), (width, 0), (width, y0), (0, y0)], close=True, dxfattribs={"layer": "WST"})
    save(doc, "half_arcs.dxf")
    with open(os.path.join(out, "half_arcs.txt"), "w") as f:
        for name, cell, e in cases:
            write_case(f, name, cell, e)


extrusion()
scaled()
sections()
nested()
curve_ends()
ellipse_fit()
spline_bezier()
half_arcs()
