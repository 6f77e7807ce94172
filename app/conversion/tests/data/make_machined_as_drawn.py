#!/usr/bin/python3
# Writes the fixtures of the tests that check a program machines only what
# the drawing shows, with ezdxf, an independent DXF writer: rows of holes at
# awkward pitches and angles, elements without length or diameter, and
# drawings in inches and metres; elements that a warning names, with the
# handle and line ezdxf wrote for each. The results are committed; the tests never
# run this. Usage: /usr/bin/python3 make_machined_as_drawn.py [output directory]
import math
import os
import sys

import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def save(doc, name):
    doc.header["$HANDSEED"] = "FFFF"
    doc.saveas(os.path.join(out, name))


# Rows of holes: (name, pitch, angle in degrees, holes, start x, start y).
# Each row has a diameter of its own, so that no two rows join.
ROWS = [
    ("pitch_31.9996", 31.9996, 0.0, 30, 20.0, 20.0),
    ("pitch_32", 32.0, 0.0, 30, 25.3, 60.0),
    ("pitch_32.0004_up", 32.0004, 90.0, 20, 1000.0, 100.0),
    ("two_far_apart", 615.0437, 178.1853, 2, 1800.0, 1300.0),
    ("pitch_25_at_30", 25.0, 30.0, 10, 100.0, 200.0),
    ("pitch_100_at_45", 100.0, 45.0, 8, 1100.0, 100.0),
    ("pitch_33.3333_at_17.5", 33.3333, 17.5, 12, 100.0, 700.0),
    ("pitch_50.00049", 50.00049, 0.0, 6, 100.0, 1000.0),
    ("pitch_64_at_200", 64.0, 200.0, 9, 1900.0, 900.0),
    ("pitch_31.999_at_271.3", 31.999, 271.3, 15, 1500.0, 1400.0),
]


def rows():
    # A workpiece 2000 x 1500 from (0, 0) (layer WST), so that the program's
    # coordinates are the drawing's; the holes on BOHR. Their centres as
    # ezdxf reads them back go to rows.txt ("name diameter x y" per hole).
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WST", "BOHR"):
        doc.layers.add(name)
    msp.add_lwpolyline([(0, 0), (2000, 0), (2000, 1500), (0, 1500)], close=True, dxfattribs={"layer": "WST"})
    lines = []
    for k, (name, pitch, angle, n, x0, y0) in enumerate(ROWS):
        radius = 1.0 + 0.25 * k
        a = math.radians(angle)
        for i in range(n):
            c = msp.add_circle((x0 + i * pitch * math.cos(a), y0 + i * pitch * math.sin(a)), radius,
                               dxfattribs={"layer": "BOHR"})
            centre = c.dxf.center
            lines.append("%s %.4f %.9f %.9f" % (name, 2 * c.dxf.radius, centre.x, centre.y))
    save(doc, "rows.dxf")
    with open(os.path.join(out, "rows.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def nothing_drawn():
    # Elements that would machine where nothing is drawn, beside sound ones,
    # on a workpiece 200 x 100 from (0, 0): on SAW a line of length 0, one
    # shorter than the join tolerance (0.001) and a sound one; on BOHR
    # circles of radius 0 and -4 (a radius the file may hold) and a sound
    # one.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WST", "SAW", "BOHR"):
        doc.layers.add(name)
    msp.add_lwpolyline([(0, 0), (200, 0), (200, 100), (0, 100)], close=True, dxfattribs={"layer": "WST"})
    msp.add_line((100, 100), (100, 100), dxfattribs={"layer": "SAW"})
    msp.add_line((50, 50), (50.0004, 50.0003), dxfattribs={"layer": "SAW"})
    msp.add_line((10, 20), (60, 20), dxfattribs={"layer": "SAW"})
    msp.add_circle((30, 30), 0, dxfattribs={"layer": "BOHR"})
    negative = msp.add_circle((70, 30), 1, dxfattribs={"layer": "BOHR"})
    negative.dxf.radius = -4
    msp.add_circle((120, 40), 4, dxfattribs={"layer": "BOHR"})
    save(doc, "nothing_drawn.dxf")


def units():
    # A plate 24 x 16 with a hole of diameter 0.3125 at (4, 3) (layer BOHR)
    # and an ellipse 2 x 1 centred at (12, 8) (layer KONTUR), drawn in inches
    # ($INSUNITS 1), in inches told by $MEASUREMENT 0 alone, and in
    # millimetres; and a plate 0.6 x 0.4 in metres ($INSUNITS 6); and larger
    # plates of the same shape (below). The
    # ellipse's points as ezdxf computes them go to units_ellipse.txt
    # ("x y" per point, in drawing units).
    def plate(name, size, insunits, measurement):
        doc = ezdxf.new("R2000")
        if insunits is None:
            del doc.header["$INSUNITS"]
        else:
            doc.header["$INSUNITS"] = insunits
        doc.header["$MEASUREMENT"] = measurement
        msp = doc.modelspace()
        for layer in ("WST", "BOHR", "KONTUR"):
            doc.layers.add(layer)
        w, h = size
        msp.add_lwpolyline([(0, 0), (w, 0), (w, h), (0, h)], close=True, dxfattribs={"layer": "WST"})
        msp.add_circle((w / 6, h * 3 / 16), w / 76.8, dxfattribs={"layer": "BOHR"})
        e = msp.add_ellipse((w / 2, h / 2), major_axis=(w / 24, 0, 0), ratio=0.5, dxfattribs={"layer": "KONTUR"})
        save(doc, name)
        return e

    e = plate("units_inch.dxf", (24, 16), 1, 0)
    plate("units_measurement.dxf", (24, 16), None, 0)
    plate("units_mm.dxf", (24, 16), 4, 1)
    plate("units_metre.dxf", (0.6, 0.4), 6, 1)
    # Metres in the header of a drawing in millimetres (as ezdxf writes every
    # new drawing): 600 m would be no workpiece.
    plate("units_metre_header.dxf", (600, 400), 6, 1)
    # A panel of 240 x 30 inches (6096 mm long), and a plate of 600 x 400
    # under a header in millimetres.
    plate("units_inch_panel.dxf", (240, 30), 1, 0)
    plate("units_mm_plate.dxf", (600, 400), 4, 1)
    with open(os.path.join(out, "units_ellipse.txt"), "w") as f:
        for p in e.flattening(0.00001):
            f.write("%.9f %.9f\n" % (p.x, p.y))


def entity_lines(path):
    # The line of each entity's group 0 in the written file, by handle.
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    out, start = {}, None
    for i in range(0, len(lines) - 1, 2):
        code = lines[i].strip()
        if code == "0":
            start = i + 1
        elif code == "5" and start is not None:
            out.setdefault(lines[i + 1].strip(), start)
            start = None
    return out


def named_places():
    # Elements that a conversion leaves out with a warning naming them, on a
    # workpiece 400 x 200 from (0, 0): a saw line of length 0, LWPOLYLINEs
    # of one point (a stray click), open and closed, and one whose second
    # segment has no length (SAW), a circle of radius 0 and a circle that its insert
    # stretches to an oval (BOHR), an arc of radius 0 (KONTUR). places.txt
    # holds "key TYPE handle layer line" for each, the line of its group 0 as
    # ezdxf wrote it.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WST", "SAW", "BOHR", "KONTUR"):
        doc.layers.add(name)
    msp.add_lwpolyline([(0, 0), (400, 0), (400, 200), (0, 200)], close=True, dxfattribs={"layer": "WST"})
    named = [
        ("saw", msp.add_line((100, 100), (100, 100), dxfattribs={"layer": "SAW"})),
        ("drill", msp.add_circle((30, 30), 0, dxfattribs={"layer": "BOHR"})),
        ("contour", msp.add_arc((60, 150), 0, 0, 90, dxfattribs={"layer": "KONTUR"})),
        ("click", msp.add_lwpolyline([(300, 100)], dxfattribs={"layer": "SAW"})),
        ("loop", msp.add_lwpolyline([(300, 150)], close=True, dxfattribs={"layer": "SAW"})),
        ("repeat", msp.add_lwpolyline([(150, 20), (250, 20), (250, 20), (250, 60)], dxfattribs={"layer": "SAW"})),
    ]
    cup = doc.blocks.new(name="CUP")
    named.append(("oval", cup.add_circle((0, 0), 17.5, dxfattribs={"layer": "BOHR"})))
    msp.add_blockref("CUP", (330, 100), dxfattribs={"xscale": 2, "yscale": 1, "layer": "BOHR"})
    save(doc, "places.dxf")
    lines = entity_lines(os.path.join(out, "places.dxf"))
    with open(os.path.join(out, "places.txt"), "w") as f:
        for key, e in named:
            f.write("%s %s %s %s %d\n" % (key, e.dxftype(), e.dxf.handle, e.dxf.layer, lines[e.dxf.handle]))


def closed_curves():
    # Closed curves on KONTUR, on a workpiece 400 x 200 from (0, 0) (WST):
    # ARCs from 0 to 360 and from 10 to 370 degrees (as converters write a
    # full circle), and teardrops of one cubic SPLINE span whose last control
    # point is the first, or lies 0.0005 from it. closed_curves.txt holds
    # "CURVE key" and then "x y" for the points of each as ezdxf flattens it
    # (within 0.001 of the curve).
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WST", "KONTUR"):
        doc.layers.add(name)
    msp.add_lwpolyline([(0, 0), (400, 0), (400, 200), (0, 200)], close=True, dxfattribs={"layer": "WST"})
    curves = [
        ("arc_0_360", msp.add_arc((60, 60), 40, 0, 360, dxfattribs={"layer": "KONTUR"})),
        ("arc_10_370", msp.add_arc((160, 60), 30, 10, 370, dxfattribs={"layer": "KONTUR"})),
        ("teardrop", msp.add_open_spline([(260, 30), (360, 60), (270, 160), (260, 30)], degree=3,
                                         dxfattribs={"layer": "KONTUR"})),
        ("teardrop_gap", msp.add_open_spline([(60, 120), (160, 150), (70, 190), (60.0003, 120.0004)], degree=3,
                                             dxfattribs={"layer": "KONTUR"})),
    ]
    assert abs(curves[0][1].construction_tool().angle_span - 360) < 1e-9
    save(doc, "closed_curves.dxf")
    with open(os.path.join(out, "closed_curves.txt"), "w") as f:
        for key, e in curves:
            f.write("CURVE %s\n" % key)
            for p in e.flattening(0.001):
                f.write("%.6f %.6f\n" % (p.x, p.y))


rows()
nothing_drawn()
units()
named_places()
closed_curves()
