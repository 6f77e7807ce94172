#!/usr/bin/python3
# Writes curve_cases.dxf (ellipses and splines that writers give in more than
# one form) and curve_cases.txt (their geometry as ezdxf computes it) with
# ezdxf, an independent DXF writer. The results are committed; the tests never
# run this. Usage: /usr/bin/python3 make_curve_cases.py [output directory]
#
# Layers:
#   FULL     full ellipse whose end is written as 6.28318530718 (2 pi rounded up)
#   FULLLOW  full ellipse whose end is written as 6.283185 (2 pi rounded down)
#   HALF     half ellipse, centre (0, 0), major axis (10, 0), ratio 0.5, 0 .. pi
#   HALFNEG  the same with the extrusion (0, 0, -1)
#   TILTED   elliptic arc with a turned major axis, 1 .. 2.5
#   WRAP     elliptic arc through parameter 0: 5.356 .. 0.927
#   RATW     rational quadratic spline, a quarter circle, weights after the points
#   RATI     the same spline, each weight right after its point
#   FIT      spline given by four fit points only
#   FITT     spline given by fit points and end tangents
#
# curve_cases.txt: per layer one line "BOX layer xmin ymin xmax ymax" and
# lines "P layer x y" of points on the curve (ezdxf's flattening within
# 0.0005).
import math
import os
import sys

import ezdxf
from ezdxf import bbox
from ezdxf.math import ConstructionEllipse, fit_points_to_cad_cv, BSpline, Vec3

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

FIT = [(0, 0), (10, 10), (20, 0), (30, 10)]
FITT = [(0, 0), (10, 8), (25, 5), (40, 12)]
TANGENTS = [(0, 1, 0), (1, 0, 0)]


def main():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    expected = []  # (layer, [points])

    def ellipse(layer, centre, major, ratio, start, end, extrusion=(0, 0, 1), reference_end=None):
        doc.layers.add(layer)
        msp.add_ellipse(centre, major_axis=major, ratio=ratio, start_param=start, end_param=end,
                        dxfattribs={"layer": layer, "extrusion": extrusion})
        # The reference takes the end that is meant when it was written rounded.
        e = ConstructionEllipse(center=centre, major_axis=major, extrusion=extrusion, ratio=ratio,
                                start_param=start, end_param=reference_end if reference_end is not None else end)
        expected.append((layer, list(e.vertices(e.params(4000)))))

    ellipse("FULL", (50, 40), (30, 0, 0), 0.5, 0.0, 6.28318530718, reference_end=math.tau)
    ellipse("FULLLOW", (50, -40), (30, 0, 0), 0.5, 0.0, 6.283185, reference_end=math.tau)
    ellipse("HALF", (0, 0), (10, 0, 0), 0.5, 0.0, math.pi)
    ellipse("HALFNEG", (0, 0), (10, 0, 0), 0.5, 0.0, math.pi, extrusion=(0, 0, -1))
    ellipse("TILTED", (100, 0), (8, 6, 0), 0.4, 1.0, 2.5)
    ellipse("WRAP", (0, 100), (20, 0, 0), 0.6, 5.356, 0.927)

    # A quarter circle about (10, 10) as a rational quadratic spline.
    cvs = [(0, 20, 0), (10, 30, 0), (20, 20, 0)]
    weights = [1.0, math.sqrt(0.5), 1.0]
    knots = [0, 0, 0, 1, 1, 1]
    for layer in ("RATW", "RATI"):
        doc.layers.add(layer)
        s = msp.add_rational_spline(cvs, weights, degree=2, knots=knots, dxfattribs={"layer": layer})
        s.dxf.flags = s.dxf.flags | 8  # planar
    curve = BSpline(cvs, order=3, knots=knots, weights=weights)
    points = list(curve.approximate(4000))
    expected.append(("RATW", points))
    expected.append(("RATI", points))

    doc.layers.add("FIT")
    msp.add_spline(fit_points=FIT, dxfattribs={"layer": "FIT"})
    expected.append(("FIT", list(fit_points_to_cad_cv(FIT).approximate(4000))))

    doc.layers.add("FITT")
    s = msp.add_spline(fit_points=FITT, dxfattribs={"layer": "FITT"})
    s.dxf.start_tangent = TANGENTS[0]
    s.dxf.end_tangent = TANGENTS[1]
    expected.append(("FITT", list(fit_points_to_cad_cv(FITT, tangents=TANGENTS).approximate(4000))))

    doc.header["$HANDSEED"] = "FFFF"
    path = os.path.join(out, "curve_cases.dxf")
    doc.saveas(path)
    interleave_weights(path, "RATI")

    with open(os.path.join(out, "curve_cases.txt"), "w") as f:
        for layer, pts in expected:
            box = bbox.BoundingBox(Vec3(p) for p in pts)
            f.write("BOX %s %.6f %.6f %.6f %.6f\n" % (layer, box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))
            step = max(1, len(pts) // 400)
            for p in pts[::step] + [pts[-1]]:
                f.write("P %s %.6f %.6f\n" % (layer, p[0], p[1]))


def interleave_weights(path, layer):
    # ezdxf writes all weights (41) after all control points; the SPLINE on
    # the layer gets each weight right after its point instead.
    with open(path) as f:
        lines = f.read().split("\n")
    pairs = [(lines[i], lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    result = []
    i = 0
    while i < len(pairs):
        code, value = pairs[i]
        if code.strip() == "0" and value == "SPLINE":
            j = i + 1
            while pairs[j][0].strip() != "0":
                j += 1
            entity = pairs[i:j]
            if any(c.strip() == "8" and v == layer for c, v in entity):
                weights = [p for p in entity if p[0].strip() == "41"]
                rest = [p for p in entity if p[0].strip() != "41"]
                entity = []
                for p in rest:
                    entity.append(p)
                    if p[0].strip() == "30" and weights:
                        entity.append(weights.pop(0))
                assert not weights
            result.extend(entity)
            i = j
            continue
        result.append(pairs[i])
        i += 1
    with open(path, "w") as f:
        f.write("\n".join(c + "\n" + v for c, v in result) + "\n")


main()
