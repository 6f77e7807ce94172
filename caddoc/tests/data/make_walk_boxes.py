#!/usr/bin/python3
# Writes walk_boxes.dxf with ezdxf, an independent DXF writer: over a thousand
# lines, arcs, circles and polylines with bulges in shuffled order, enough for
# the box of a walk to be joined in several chunks on worker threads, with a
# block inserted turned, scaled and mirrored, an arc seen from below (its
# extrusion points down), these three at the drawing's edges, and ellipses
# and splines whose boxes are worked out where the walk stands. The drawing's left edge is x = 0, reached by lines
# that start at 0 and at -0 in turn. walk_boxes.txt holds the extents ezdxf
# gives the drawing ("xmin ymin xmax ymax"). The results are committed; the
# tests never run this. Usage: /usr/bin/python3 make_walk_boxes.py [output directory]
import os
import random
import sys

import ezdxf
import ezdxf.bbox

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def main():
    rnd = random.Random(6021)
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    part = doc.blocks.new(name="TEIL")
    part.add_lwpolyline([(0, 0, 0), (8, 0, 0.4), (8, 6, 0), (0, 6, -0.7)], format="xyb", close=True)
    part.add_arc((4, 3), 2, 20, 250)
    part.add_circle((2, 2), 0.5)
    part.add_line((1, 5), (7, 1))

    makers = []
    for i in range(400):
        x, y = rnd.uniform(20, 900), rnd.uniform(-400, 400)
        makers.append(lambda x=x, y=y: msp.add_line((x, y), (x + rnd.uniform(-15, 15), y + rnd.uniform(-15, 15))))
    for i in range(250):
        x, y, r = rnd.uniform(40, 900), rnd.uniform(-400, 400), rnd.uniform(0.5, 15)
        makers.append(lambda x=x, y=y, r=r: msp.add_arc((x, y), r, rnd.uniform(0, 360), rnd.uniform(0, 360)))
    for i in range(200):
        x, y, r = rnd.uniform(40, 900), rnd.uniform(-400, 400), rnd.uniform(0.5, 15)
        makers.append(lambda x=x, y=y, r=r: msp.add_circle((x, y), r))
    for i in range(400):
        x, y = rnd.uniform(40, 900), rnd.uniform(-400, 400)
        points = [(x + rnd.uniform(-10, 10), y + rnd.uniform(-10, 10), rnd.choice([0, 0, 0, 0.3, -0.8, 1.5]))
                  for _ in range(rnd.randint(2, 7))]
        makers.append(lambda p=points: msp.add_lwpolyline(p, format="xyb", close=rnd.random() < 0.4))
    for i in range(40):
        x, y = rnd.uniform(40, 900), rnd.uniform(-400, 400)
        makers.append(lambda x=x, y=y: msp.add_blockref("TEIL", (x, y), dxfattribs={
            "rotation": rnd.uniform(0, 360), "xscale": rnd.choice([1, 2, -1]), "yscale": rnd.choice([1, 0.5])}))
    for i in range(10):
        x, y = rnd.uniform(60, 900), rnd.uniform(-400, 400)
        makers.append(lambda x=x, y=y: msp.add_ellipse((x, y), major_axis=(rnd.uniform(3, 20), rnd.uniform(-5, 5)),
                                                       ratio=rnd.uniform(0.2, 0.9)))
        makers.append(lambda x=x, y=y: msp.add_spline(
            fit_points=[(x, y), (x + 5, y + 8), (x + 12, y - 3), (x + 20, y + 4)]))
    for i in range(40):
        y = rnd.uniform(-400, 400)
        start = 0.0 if i % 2 else -0.0
        makers.append(lambda s=start, y=y: msp.add_line((s, y), (s + 30, y + 1)))
    # The drawing's right and top edges come from a turned, mirrored insert
    # of the block, its bottom from a larger one and from the arc seen from
    # below, given in its own (mirrored) coordinates.
    makers.append(lambda: msp.add_blockref("TEIL", (950, 420), dxfattribs={"rotation": 30, "xscale": -1}))
    makers.append(lambda: msp.add_blockref("TEIL", (600, -425), dxfattribs={"rotation": 200, "xscale": 2,
                                                                           "yscale": 2}))
    makers.append(lambda: msp.add_arc((-500, -430), 12, 180, 350, dxfattribs={"extrusion": (0, 0, -1)}))
    rnd.shuffle(makers)
    for make in makers:
        make()
    doc.header["$HANDSEED"] = "FFFF"
    doc.saveas(os.path.join(out, "walk_boxes.dxf"))
    box = ezdxf.bbox.extents(msp, fast=False)
    with open(os.path.join(out, "walk_boxes.txt"), "w") as f:
        f.write(f"{box.extmin.x:.6f} {box.extmin.y:.6f} {box.extmax.x:.6f} {box.extmax.y:.6f}\n")


main()
