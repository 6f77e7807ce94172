#!/usr/bin/python3
# Writes views.dxf, the drawing of the entity view tests, with ezdxf (an
# independent DXF writer): one entity of every type on a layer of its own,
# object coordinate systems of (0, 0, -1), inserts scaled, turned and
# mirrored, block attributes and extended data. The result is committed.
import os
import sys
import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
DOWN = (0, 0, -1)

doc = ezdxf.new("R2000")
msp = doc.modelspace()
doc.appids.new("MOXA")
for name in ("CIRCLE", "ARC", "ARCDOWN", "ELLIPSE", "ELLDOWN", "LINE", "LWPOLY", "LWDOWN", "SPLINE", "INSERT",
             "MIRROR", "DOWNINS", "SOLID", "TRIANGLE", "DIM", "D8_25", "TAGGED", "EED"):
    doc.layers.add(name)

blk = doc.blocks.new("BLK", base_point=(1, 1))
blk.add_line((1, 1), (2, 1), dxfattribs={"layer": "BLKLINE"})
tagged = doc.blocks.new("TAGGED")
tagged.add_attdef("NAME", (0, 0))
tagged.add_attdef("DEPTH", (0, -1))
tagged.add_line((0, 0), (1, 1))

msp.add_circle((10, 20), 5, dxfattribs={"layer": "CIRCLE"})
msp.add_arc((0, 0), 10, 0, 90, dxfattribs={"layer": "ARC"})
msp.add_arc((10, 5), 2, 0, 90, dxfattribs={"layer": "ARCDOWN", "extrusion": DOWN})
msp.add_ellipse((1, 2, 0), major_axis=(3, 0, 0), ratio=0.5, dxfattribs={"layer": "ELLIPSE"})
msp.add_ellipse((1, 2, 0), major_axis=(3, 0, 0), ratio=0.5, start_param=0.5, end_param=2.0,
                dxfattribs={"layer": "ELLDOWN", "extrusion": DOWN})
msp.add_line((1, 2), (4, 6), dxfattribs={"layer": "LINE"})
msp.add_lwpolyline([(0, 0, 0, 0, 0), (10, 0, 0, 0, 0.5), (10, 10, 0, 0, 0), (0, 10, 0, 0, 0)], format="xyseb",
                   close=True, dxfattribs={"layer": "LWPOLY"})
msp.add_lwpolyline([(0, 0), (5, 0), (5, 5)], dxfattribs={"layer": "LWDOWN", "extrusion": DOWN, "elevation": 2.5})
msp.add_open_spline([(0, 0), (2, 4), (5, -1), (8, 3), (10, 0)], degree=3, dxfattribs={"layer": "SPLINE"})
msp.add_blockref("BLK", (50, 50), dxfattribs={"layer": "INSERT", "rotation": 90, "xscale": 2, "yscale": 2,
                                                "zscale": 2})
msp.add_blockref("BLK", (60, 60), dxfattribs={"layer": "MIRROR", "xscale": -1})
msp.add_blockref("BLK", (70, 70), dxfattribs={"layer": "DOWNINS", "extrusion": DOWN})
msp.add_solid([(0, 0), (4, 0), (0, 4), (4, 4)], dxfattribs={"layer": "SOLID"})
msp.add_solid([(0, 0), (4, 0), (0, 4)], dxfattribs={"layer": "TRIANGLE"})
dim = msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0), dxfattribs={"layer": "DIM"})
dim.render()
msp.add_circle((3, 3), 1, dxfattribs={"layer": "D8_25"})
ins = msp.add_blockref("TAGGED", (6, 6), dxfattribs={"layer": "TAGGED"})
ins.add_attrib("NAME", "Platte", (6, 6))
ins.add_attrib("DEPTH", "19", (6, 5))
eed = msp.add_line((0, 0), (1, 0), dxfattribs={"layer": "EED"})
eed.set_xdata("MOXA", [(1000, "Bohrung"), (1040, 2.25), (1070, 5)])

doc.header["$HANDSEED"] = "FFFF"
doc.saveas(os.path.join(out, "views.dxf"))

# pick.dxf: a small drawing for painting and picking: a line with its grips
# on a red layer, a tiny circle, a triangle, a line on a frozen layer and one
# on a layer that is off, and an insert of a block holding a line.
doc = ezdxf.new("R2000")
msp = doc.modelspace()
doc.layers.add("RED", color=1)
doc.layers.add("FROZEN", color=3).freeze()
doc.layers.add("OFF", color=4).off()
doc.layers.add("BYBLOCK", color=5)
blk = doc.blocks.new("PART")
blk.add_line((0, 0), (10, 0), dxfattribs={"layer": "BYBLOCK", "color": 0})
msp.add_line((10, 10), (90, 10), dxfattribs={"layer": "RED"})
msp.add_circle((50, 50), 0.1, dxfattribs={"layer": "RED"})
msp.add_solid([(60, 60), (80, 60), (60, 80)], dxfattribs={"layer": "RED"})
msp.add_line((10, 30), (90, 30), dxfattribs={"layer": "FROZEN"})
msp.add_line((10, 40), (90, 40), dxfattribs={"layer": "OFF"})
msp.add_blockref("PART", (10, 90), dxfattribs={"layer": "RED", "color": 2})
# two short grey lines span the extents (0, 0) to (100, 100)
msp.add_line((0, 0), (1, 0), dxfattribs={"layer": "0", "color": 8})
msp.add_line((99, 100), (100, 100), dxfattribs={"layer": "0", "color": 8})
doc.header["$HANDSEED"] = "FFFF"
doc.saveas(os.path.join(out, "pick.dxf"))

# byblock.dxf: a line of colour BYBLOCK outside any block, on a blue layer,
# between two grey lines spanning the extents (0, 0) to (100, 100).
doc = ezdxf.new("R2000")
msp = doc.modelspace()
doc.layers.add("BYBLOCK", color=5)
msp.add_line((10, 50), (90, 50), dxfattribs={"layer": "BYBLOCK", "color": 0})
msp.add_line((0, 0), (1, 0), dxfattribs={"layer": "0", "color": 8})
msp.add_line((99, 100), (100, 100), dxfattribs={"layer": "0", "color": 8})
doc.header["$HANDSEED"] = "FFFF"
doc.saveas(os.path.join(out, "byblock.dxf"))
