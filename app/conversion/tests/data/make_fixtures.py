#!/usr/bin/python3
# Writes the drawing fixtures of the conversion's tests with ezdxf, an
# independent DXF writer. The results are committed; the tests never run this.
# Usage: /usr/bin/python3 make_fixtures.py [output directory]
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


part()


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


saw()
