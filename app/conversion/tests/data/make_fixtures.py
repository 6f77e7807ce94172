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
