#!/usr/bin/python3
# Writes the drawing fixtures of the program's process tests with ezdxf, an
# independent DXF writer. The results are committed; the tests never run this.
# Usage: /usr/bin/python3 make_fixtures.py [output directory]
import os
import sys

import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def without_contour():
    # The sample profile's holes and saw cut, but no contour on KONTUR: the
    # workpiece has no thickness, which the run reports as a warning only.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("BOHRUNG_8", "SAEGE"):
        doc.layers.add(name)
    msp.add_circle((37, 37), 4, dxfattribs={"layer": "BOHRUNG_8"})
    msp.add_circle((563, 37), 4, dxfattribs={"layer": "BOHRUNG_8"})
    msp.add_line((300, 0), (300, 400), dxfattribs={"layer": "SAEGE"})
    doc.header["$HANDSEED"] = "FFFF"
    doc.saveas(os.path.join(out, "OhneKontur.dxf"))


def many_saw_cuts():
    # The sample profile's contour and 200 saw cuts: selecting the saw-cut
    # rule lists more entities in the information pane than fit into it.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("KONTUR", "SAEGE"):
        doc.layers.add(name)
    msp.add_lwpolyline([(0, 0), (600, 0), (600, 400), (0, 400)], close=True, dxfattribs={"layer": "KONTUR"})
    for i in range(200):
        x = 1.5 * (i + 1)
        msp.add_line((x, 0), (x, 400), dxfattribs={"layer": "SAEGE"})
    doc.header["$HANDSEED"] = "FFFF"
    doc.saveas(os.path.join(out, "VieleSaegeschnitte.dxf"))


def space_curve():
    # One spline on KONTUR that leaves the XY plane: a drawing that warns as
    # soon as its curve is sampled.
    doc = ezdxf.new("R2000")
    doc.layers.add("KONTUR")
    doc.modelspace().add_open_spline([(0, 50, 0), (10, 60, 8), (20, 50, 0), (30, 60, -8)], degree=3,
                                     dxfattribs={"layer": "KONTUR"})
    doc.header["$HANDSEED"] = "FFFF"
    doc.saveas(os.path.join(out, "Raumkurve.dxf"))


without_contour()
many_saw_cuts()
space_curve()
