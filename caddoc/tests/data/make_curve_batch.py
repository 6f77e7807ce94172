#!/usr/bin/python3
# Writes curve_batch.dxf with ezdxf, an independent DXF writer: a drawing of
# many ellipses and splines in shuffled order, enough for the curves of one
# load to be sampled on worker threads, with some that the sampling reports:
# splines whose control points leave the XY plane and splines whose knots
# fall (no curve). A block holds curves as well and is inserted before and
# between the other curves, the first time far out (it makes the drawing's
# top). The result is committed; the tests never run
# this. Usage: /usr/bin/python3 make_curve_batch.py [output directory]
import math
import os
import random
import sys

import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def main():
    rnd = random.Random(5417)
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for layer in ("ELLIPSE", "SPLINE", "NOTFLAT", "FALLING", "BLOCK", "LINE"):
        doc.layers.add(layer)

    block = doc.blocks.new(name="KURVEN")
    block.add_spline(fit_points=[(0, 0), (5, 8), (12, -3), (20, 4)], dxfattribs={"layer": "BLOCK"})
    # Its top lies between its ends: the block's top is a point of a sampled curve.
    block.add_open_spline([(0, 0, 0), (3, 30, 0), (9, 30, 0), (12, 0, 0), (15, -6, 0)], degree=3,
                          dxfattribs={"layer": "BLOCK"})
    block.add_ellipse((6, 2), major_axis=(4, 1, 0), ratio=0.3, start_param=0.5, end_param=4.0,
                      dxfattribs={"layer": "BLOCK"})

    def ellipse():
        major = rnd.uniform(0.5, 200)
        angle = rnd.uniform(0, math.tau)
        full = rnd.random() < 0.3
        start = 0.0 if full else rnd.uniform(0, math.tau)
        end = math.tau if full else rnd.uniform(0, math.tau)
        extrusion = (0, 0, -1) if rnd.random() < 0.2 else (0, 0, 1)
        msp.add_ellipse((rnd.uniform(-500, 500), rnd.uniform(-500, 500)),
                        major_axis=(major * math.cos(angle), major * math.sin(angle), 0),
                        ratio=rnd.uniform(0.05, 1.0), start_param=start, end_param=end,
                        dxfattribs={"layer": "ELLIPSE", "extrusion": extrusion})

    def points(count, flat=True):
        x, y = rnd.uniform(-500, 500), rnd.uniform(-500, 500)
        result = []
        for _ in range(count):
            x += rnd.uniform(-40, 40)
            y += rnd.uniform(-40, 40)
            result.append((x, y, 0.0 if flat else rnd.uniform(-5, 5)))
        return result

    def spline():
        kind = rnd.random()
        if kind < 0.3:
            msp.add_spline(fit_points=[p[:2] for p in points(rnd.randint(3, 8))], dxfattribs={"layer": "SPLINE"})
        elif kind < 0.5:
            cvs = points(rnd.randint(3, 9))
            weights = [rnd.uniform(0.3, 3.0) for _ in cvs]
            msp.add_rational_spline(cvs, weights, degree=2, dxfattribs={"layer": "SPLINE"})
        elif kind < 0.7:
            # Closed: the last control point is the first, and the flags say so.
            cvs = points(rnd.randint(4, 9))
            s = msp.add_open_spline(cvs + [cvs[0]], degree=3, dxfattribs={"layer": "SPLINE"})
            s.dxf.flags = s.dxf.flags | 1
        else:
            msp.add_open_spline(points(rnd.randint(4, 12)), degree=rnd.choice((2, 3, 3, 5)),
                                dxfattribs={"layer": "SPLINE"})

    def not_flat():
        msp.add_open_spline(points(6, flat=False), degree=3, dxfattribs={"layer": "NOTFLAT"})

    def falling():
        msp.add_open_spline(points(5), degree=3, knots=[0, 0, 0, 0, 2, 1, 1, 1, 1],
                            dxfattribs={"layer": "FALLING"})

    def insert(at=None):
        rotation = 0 if at else rnd.uniform(0, 360)
        at = at or (rnd.uniform(-500, 500), rnd.uniform(-500, 500))
        msp.add_blockref("KURVEN", at, dxfattribs={"layer": "BLOCK", "rotation": rotation})

    def line():
        msp.add_line(points(1)[0], points(1)[0], dxfattribs={"layer": "LINE"})

    makers = [ellipse] * 180 + [spline] * 180 + [not_flat] * 5 + [falling] * 3 + [insert] * 3 + [line] * 20
    rnd.shuffle(makers)
    # Far out and upright, so that the block's curves give the drawing box its top.
    insert((2000, 2000))
    for make in makers:
        make()

    doc.header["$HANDSEED"] = "FFFF"
    doc.saveas(os.path.join(out, "curve_batch.dxf"))


main()
