#!/usr/bin/python3
# Writes the drawings of the view, information control and dialog tests with
# ezdxf (an independent DXF writer). The results are committed.
#   controls.dxf: a red 100 x 50 frame of lines on layer KONTUR, a green arc on
#                 BOGEN, a blue circle on BOHR and an insert of block LOCH (a
#                 blue circle) on BOHR; the block's circle lies on layer LOCHRAND.
#   curves.dxf:   one ELLIPSE and one SPLINE (the step viewer's curves).
#   huge.dxf:     a line and a circle at coordinates near the limits of a double.
# Usage: /usr/bin/python3 make_controls.py [output directory]
import os
import sys

import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def save(doc, name):
    doc.header["$HANDSEED"] = "FFFF"
    doc.saveas(os.path.join(out, name))


def controls():
    doc = ezdxf.new("R2000")
    for name, colour in (("KONTUR", 1), ("BOGEN", 3), ("BOHR", 5), ("LOCHRAND", 5)):
        doc.layers.add(name, color=colour)
    msp = doc.modelspace()
    k = {"layer": "KONTUR"}
    msp.add_line((0, 0), (100, 0), dxfattribs=k)
    msp.add_line((100, 0), (100, 50), dxfattribs=k)
    msp.add_line((100, 50), (0, 50), dxfattribs=k)
    msp.add_line((0, 50), (0, 0), dxfattribs=k)
    msp.add_arc((50, 25), 10, 0, 180, dxfattribs={"layer": "BOGEN"})
    msp.add_circle((20, 25), 5, dxfattribs={"layer": "BOHR"})
    hole = doc.blocks.new("LOCH")
    hole.add_circle((0, 0), 3, dxfattribs={"layer": "LOCHRAND"})
    msp.add_blockref("LOCH", (80, 25), dxfattribs={"layer": "BOHR"})
    save(doc, "controls.dxf")


def curves():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_ellipse((0, 0, 0), major_axis=(20, 0, 0), ratio=0.5, dxfattribs={"layer": "KURVE"})
    msp.add_open_spline([(0, 0, 0), (10, 10, 0), (20, 0, 0), (30, 10, 0), (40, 0, 0)], degree=3,
                        dxfattribs={"layer": "KURVE"})
    save(doc, "curves.dxf")


def huge():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((-1e300, -1e300), (1e300, 1e300), dxfattribs={"layer": "WEIT"})
    msp.add_circle((1e300, 0), 1e-300, dxfattribs={"layer": "WEIT"})
    save(doc, "huge.dxf")


controls()
curves()
huge()
