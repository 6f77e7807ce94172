#!/usr/bin/python3
# Writes the drawing fixtures of the drawing document's tests with ezdxf, an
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
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("KONTUR", "BOHR_8", "AUX", "A1", "A2", "B1"):
        doc.layers.add(name)
    # A rectangle 100 x 50 whose second side is drawn backwards.
    k = {"layer": "KONTUR"}
    msp.add_line((0, 0), (100, 0), dxfattribs=k)
    msp.add_line((100, 50), (100, 0), dxfattribs=k)
    msp.add_line((100, 50), (0, 50), dxfattribs=k)
    msp.add_line((0, 50), (0, 0), dxfattribs=k)
    msp.add_circle((20, 20), 5, dxfattribs={"layer": "BOHR_8"})
    # A block whose base point is not its origin: the circle sits on the base point.
    hole = doc.blocks.new("HOLE", base_point=(10, 0))
    hole.add_circle((10, 0), 2, dxfattribs={"layer": "BOHR_8"})
    hole.add_line((10, 0), (15, 0), dxfattribs={"layer": "AUX"})
    # Nested: HOLE twice, the second one rotated.
    pair = doc.blocks.new("PAIR")
    pair.add_blockref("HOLE", (0, 0))
    pair.add_blockref("HOLE", (10, 0), dxfattribs={"rotation": 90})
    msp.add_blockref("HOLE", (50, 25), dxfattribs={"rotation": 90})
    msp.add_blockref("PAIR", (200, 0), dxfattribs={"rotation": 90})
    msp.add_line((0, 100), (10, 100), dxfattribs={"layer": "A1"})
    msp.add_line((0, 110), (10, 110), dxfattribs={"layer": "A2"})
    save(doc, "part.dxf")


def second():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    doc.layers.add("B1")
    doc.layers.add("A1")
    msp.add_line((0, 0), (5, 0), dxfattribs={"layer": "B1"})
    msp.add_circle((3, 3), 1.5, dxfattribs={"layer": "A1"})
    save(doc, "second.dxf")


def no_entities():
    # Only a header: the ENTITIES section is missing altogether.
    with open(os.path.join(out, "noentities.dxf"), "w", newline="\r\n") as f:
        f.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nEOF\n")


def marked():
    # Two lines with extended data: one of the post-processor's application, one of another.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for app in ("DORVAN_POST", "OTHER"):
        doc.appids.new(app)
    a = msp.add_line((0, 0), (1, 0))
    a.set_xdata("DORVAN_POST", [(1070, 5)])
    b = msp.add_line((0, 1), (1, 1))
    b.set_xdata("OTHER", [(1070, 5)])
    save(doc, "marked.dxf")


def damaged():
    # Drawings the reader must refuse, each for its own reason: second.dxf
    # cut off after a group code inside ENTITIES, the same with a decimal
    # comma in the circle's radius, a binary DXF file and a SPLINE that
    # declares more control points than the file can hold.
    with open(os.path.join(out, "second.dxf"), newline="") as f:
        lines = f.read().splitlines()
    entities = lines.index("ENTITIES")
    circle = lines.index("CIRCLE", entities)
    radius = lines.index(" 40", circle)
    with open(os.path.join(out, "truncated.dxf"), "w", newline="\r\n") as f:
        f.write("\n".join(lines[: radius + 1]) + "\n")
    comma = list(lines)
    comma[radius + 1] = comma[radius + 1].replace(".", ",")
    with open(os.path.join(out, "comma.dxf"), "w", newline="\r\n") as f:
        f.write("\n".join(comma) + "\n")
    with open(os.path.join(out, "binary.dxf"), "wb") as f:
        f.write(b"AutoCAD Binary DXF\r\n\x1a\x00" + bytes(range(256)))
    with open(os.path.join(out, "badcount.dxf"), "w", newline="\r\n") as f:
        f.write("0\nSECTION\n2\nENTITIES\n0\nSPLINE\n71\n1\n73\n4194304\n10\n0\n0\nENDSEC\n0\nEOF\n")


part()
second()
marked()
no_entities()
damaged()
