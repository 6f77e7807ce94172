#!/usr/bin/python3
# Writes inserts.dxf, the drawing of the insert extents tests, with ezdxf (an
# independent DXF writer), and inserts.txt with the extents ezdxf gives each
# insert ("layer xmin ymin xmax ymax", every copy of a MINSERT expanded by
# ezdxf). The results are committed; the tests never run this.
import os
import sys

import ezdxf
import ezdxf.bbox

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

doc = ezdxf.new("R2000")
msp = doc.modelspace()
row = doc.blocks.new("ROW", base_point=(1, 0))
row.add_circle((2, 1), 1)
row.add_line((0, 0), (3, -0.5))
cases = {
    "PLAIN": dict(insert=(5, 5)),
    "GRID": dict(insert=(100, 50), rotation=30, xscale=2, yscale=2, column_count=4, row_count=3,
                 column_spacing=10, row_spacing=7),
    "BACK": dict(insert=(-20, 40), rotation=200, column_count=5, row_count=2, column_spacing=-6, row_spacing=9),
    "DOWN": dict(insert=(30, -10), rotation=45, column_count=3, row_count=4, column_spacing=5, row_spacing=5,
                 extrusion=(0, 0, -1)),
}
lines = []
for layer, attribs in cases.items():
    doc.layers.add(layer)
    ins = msp.add_blockref("ROW", attribs.pop("insert"), dxfattribs={"layer": layer, **attribs})
    box = ezdxf.bbox.BoundingBox()
    for copy in ins.multi_insert():
        box.extend(ezdxf.bbox.extents(copy.virtual_entities(), fast=False))
    lines.append(f"{layer} {box.extmin.x:.6f} {box.extmin.y:.6f} {box.extmax.x:.6f} {box.extmax.y:.6f}")

doc.header["$HANDSEED"] = "FFFF"
doc.saveas(os.path.join(out, "inserts.dxf"))
with open(os.path.join(out, "inserts.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
