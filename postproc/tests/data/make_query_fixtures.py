#!/usr/bin/python3
# Writes the drawing fixture of the rule query's tests with ezdxf, an
# independent DXF writer. The result is committed; the tests never run this.
# Usage: /usr/bin/python3 make_query_fixtures.py [output directory]
import os
import sys

import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def query():
    doc = ezdxf.new("R2000")
    doc.header["$HANDSEED"] = "FFFF"
    msp = doc.modelspace()
    for name in ("SAEGE", "BOHR", "LEER", "VARS"):
        doc.layers.add(name)
    doc.layers.add("AUS").freeze()
    for app in ("DORVAN_CONT", "DORVAN_POST"):
        doc.appids.new(app)
    # A saw line with the add-on's contour data: point (5.5, 6.5, 7.5),
    # 1070 = 0x0305 (flags 5, priority offset -3), 1071 = 0x0203.
    saw = msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "SAEGE"})
    saw.set_xdata("DORVAN_CONT", [(1010, (5.5, 6.5, 7.5)), (1070, 0x0305), (1071, 0x0203)])
    # Three holes; the second carries a variant record of the add-on.
    for i, x in enumerate((10, 30, 50)):
        hole = msp.add_circle((x, 10), 4, dxfattribs={"layer": "BOHR"})
        if i == 1:
            hole.set_xdata("DORVAN_POST", [(1000, "#1# 1")])
    # An entity on a frozen layer: selected, but never stepped to.
    msp.add_circle((0, 50), 2, dxfattribs={"layer": "AUS"})
    # An insert whose attributes define variables.
    blk = doc.blocks.new("VARBLK")
    blk.add_circle((0, 0), 1)
    ref = msp.add_blockref("VARBLK", (0, 80), dxfattribs={"layer": "VARS"})
    ref.add_attrib("V1", "dx = 2")
    ref.add_attrib("V2", "dy = dx*3")
    ref.add_attrib("V3", "bad")
    doc.saveas(os.path.join(out, "query.dxf"))


query()
