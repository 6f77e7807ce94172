#!/usr/bin/python3
# Writes curve_parts.dxf (one ellipse or spline per layer, as drawings write
# them) and curve_parts.txt (each layer's box and points of its curve as ezdxf
# computes them) with ezdxf, an independent DXF writer. The results are
# committed; the tests never run this.
# Usage: /usr/bin/python3 make_curve_parts.py [output directory]
#
# Layers:
#   FULL     full ellipse, end written as 6.28318530718 (2 pi rounded up)
#   HALF     half ellipse, centre (0, 0), major axis (10, 0), ratio 0.5, 0 .. pi
#   HALFNEG  the same with the extrusion (0, 0, -1)
#   WRAP     elliptic arc through parameter 0: 5.356 .. 0.927
#   FIT      spline given by four fit points only
#   RAUM     spline that leaves the XY plane (no box: its sampling reports it)
#
# curve_parts.txt: "BOX layer xmin ymin xmax ymax" and "P layer x y" lines.
import math
import os
import sys

import ezdxf
from ezdxf import bbox
from ezdxf.math import ConstructionEllipse, fit_points_to_cad_cv, Vec3

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
FIT = [(0, 0), (10, 10), (20, 0), (30, 10)]

doc = ezdxf.new("R2000")
msp = doc.modelspace()
expected = []


def ellipse(layer, centre, major, ratio, start, end, extrusion=(0, 0, 1), reference_end=None):
    doc.layers.add(layer)
    msp.add_ellipse(centre, major_axis=major, ratio=ratio, start_param=start, end_param=end,
                    dxfattribs={"layer": layer, "extrusion": extrusion})
    e = ConstructionEllipse(center=centre, major_axis=major, extrusion=extrusion, ratio=ratio, start_param=start,
                            end_param=reference_end if reference_end is not None else end)
    expected.append((layer, list(e.vertices(e.params(2000)))))


ellipse("FULL", (50, 40), (30, 0, 0), 0.5, 0.0, 6.28318530718, reference_end=math.tau)
ellipse("HALF", (0, 0), (10, 0, 0), 0.5, 0.0, math.pi)
ellipse("HALFNEG", (0, 0), (10, 0, 0), 0.5, 0.0, math.pi, extrusion=(0, 0, -1))
ellipse("WRAP", (0, 100), (20, 0, 0), 0.6, 5.356, 0.927)
doc.layers.add("FIT")
msp.add_spline(fit_points=FIT, dxfattribs={"layer": "FIT"})
expected.append(("FIT", list(fit_points_to_cad_cv(FIT).approximate(2000))))
doc.layers.add("RAUM")
msp.add_open_spline([(0, 50, 0), (10, 60, 8), (20, 50, 0), (30, 60, -8)], degree=3, dxfattribs={"layer": "RAUM"})

doc.header["$HANDSEED"] = "FFFF"
doc.saveas(os.path.join(out, "curve_parts.dxf"))
with open(os.path.join(out, "curve_parts.txt"), "w") as f:
    for layer, pts in expected:
        box = bbox.BoundingBox(Vec3(p) for p in pts)
        f.write("BOX %s %.6f %.6f %.6f %.6f\n" % (layer, box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))
        for p in pts[::20] + [pts[-1]]:
            f.write("P %s %.6f %.6f\n" % (layer, p[0], p[1]))
