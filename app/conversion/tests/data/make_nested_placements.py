#!/usr/bin/python3
# Writes the fixtures of the test of nested placements with ezdxf, an
# independent DXF writer: one drawing a row, each a chain of inserts (an
# outer insert in model space around one or two inner ones) of a block that
# holds a saw line (SAW), an arc (K), a hole (BOHR) and an outline (WST,
# the workpiece, with one bulged edge). Beside the drawings,
# nest_placements.txt holds the world geometry of every placed element,
# placed by the inserts' matrices composed as matrices (the innermost
# insert's matrix44() @ ... @ the outermost one's), not by ezdxf's
# virtual_entities, which does not hold a turn inside a stretch. The
# results are committed; the tests never run this.
# Usage: /usr/bin/python3 make_nested_placements.py [output directory]
#
# nest_placements.txt, in world coordinates:
#   ROW name drawing
#   BOX xmin ymin xmax ymax         the box of the row's outlines (its workpiece)
#   SAW sx sy ex ey                 a placed saw line
#   HOLE x y du                     a placed circle that stays round
#   OVAL x y dmin dmax              a placed circle that becomes an oval
#   CURVE what r                    a placed arc or outline, r the radius of
#                                   the arc where the placement keeps it an
#                                   arc (0 where it becomes elliptic); its
#                                   points follow as "P x y" lines
import math
import os
import sys

import ezdxf
from ezdxf.math import Matrix44, Vec3, bulge_to_arc

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

# The blocks at the bottom of the chains: (outline as x, y, bulge vertices,
# saw line, arc centre, radius, start and end angle, hole centre and radius).
BLOCKS = {
    # The block of the shop report: a saw line (-50, -80) to (50, -80), an
    # arc of radius 40 from 0 to 90 degrees and a hole of 8.
    "IN": ([(-70, -100, 0), (70, -100, 0), (70, 100, 0.3), (-70, 100, 0)], ((-50, -80), (50, -80)),
           (0, 0), 40, 0, 90, (-30, 20), 4),
    # A side panel of 600 x 400.
    "PANEL": ([(0, 0, 0), (600, 0, 0), (600, 400, 0), (0, 400, 0)], ((50, 20), (550, 20)), (300, 200), 40, 30, 160,
              (100, 300), 4),
}


def level(block, insert=(0, 0), xscale=1.0, yscale=1.0, rotation=0.0, extrusion=(0, 0, 1), base=(0, 0),
          columns=1, rows=1, column_spacing=0.0, row_spacing=0.0):
    return dict(block=block, insert=insert, xscale=xscale, yscale=yscale, rotation=rotation, extrusion=extrusion,
                base=base, columns=columns, rows=rows, column_spacing=column_spacing, row_spacing=row_spacing)


# Each row: the chain from the insert in model space inwards; the last
# level names the block of BLOCKS that it places.
ROWS = [
    # Stretched outside, turned inside: the shop report's drawing.
    ("stretch_rotate", [level("OUT", (500, 400), 2, 1), level("IN", rotation=30)]),
    # Turned outside, stretched inside.
    ("rotate_stretch", [level("OUT", (400, 300), 1.5, 1.5, rotation=30), level("IN", (10, 5), 2, 1)]),
    # Mirrored outside, turned inside; mirrored and stretched outside,
    # turned inside; and mirrored by the
    # extrusion (0, 0, -1) of the outer insert.
    ("mirror_uniform_rotate", [level("OUT", (400, 300), -1, 1), level("IN", (10, -5), rotation=30)]),
    ("mirror_rotate", [level("OUT", (400, 300), -1.5, 1), level("IN", (10, -5), rotation=30)]),
    ("ocs_mirror_rotate",
     [level("OUT", (-400, 300), 2, 1, rotation=15, extrusion=(0, 0, -1)), level("IN", (10, 5), rotation=45)]),
    # Stretches that cancel: (2, 1) around a quarter turn at (2, 1) is a
    # quarter turn at the scale 2.
    ("stretches_cancel", [level("OUT", (500, 400), 2, 1), level("IN", rotation=90, xscale=2, yscale=1)]),
    # (2, 1) around a quarter turn at (1, 2): the axis scales multiply to 2
    # and 2, but the hole of 8 becomes an oval of 32 x 8.
    ("oval", [level("OUT", (500, 400), 2, 1), level("IN", rotation=90, xscale=1, yscale=2)]),
    # Three levels, base points away from the origin.
    ("three_levels", [level("A", (500, 500), 1, 1.5, rotation=10), level("B", (20, 10), 2, 1, rotation=45, base=(5, 4)),
                      level("IN", (-10, 5), 1, 0.5, rotation=30, base=(3, -2))]),
    # A MINSERT of two columns turned inside a stretched block.
    ("minsert", [level("OUT", (500, 400), 2, 1), level("IN", rotation=30, columns=2, column_spacing=160)]),
    # A MINSERT of three columns turned by a quarter at (2, 1) inside (2, 1):
    # round holes in a row at the scale 2.
    ("minsert_row", [level("OUT", (500, 400), 2, 1),
                     level("IN", rotation=90, xscale=2, yscale=1, columns=3, column_spacing=300)]),
    # A side panel turned by a quarter inside a block stretched 1.05 along X:
    # a workpiece of 420 x 600.
    ("side_panel", [level("OUT", (100, 100), 1.05, 1), level("PANEL", rotation=90)]),
    # A door stretched 1.02 along Y holding a hinge block turned by a quarter.
    ("door_hinge", [level("DOOR", (300, 200), 1, 1.02), level("IN", (150, 40), rotation=90)]),
]


def fill(block, spec):
    outline, saw, centre, radius, start, end, hole, hole_radius = spec
    block.add_lwpolyline(outline, format="xyb", close=True, dxfattribs={"layer": "WST"})
    block.add_line(saw[0], saw[1], dxfattribs={"layer": "SAW"})
    block.add_arc(centre, radius, start, end, dxfattribs={"layer": "K"})
    block.add_circle(hole, hole_radius, dxfattribs={"layer": "BOHR"})


def placements(chain, doc, layout):
    """Builds the chain's blocks and inserts; yields the composed matrix of
    every placed copy of the innermost block."""
    refs = []
    for i, lv in enumerate(chain):
        attrs = {"xscale": lv["xscale"], "yscale": lv["yscale"], "zscale": 1, "rotation": lv["rotation"],
                 "extrusion": lv["extrusion"]}
        if lv["columns"] > 1 or lv["rows"] > 1:
            attrs.update(column_count=lv["columns"], row_count=lv["rows"], column_spacing=lv["column_spacing"],
                         row_spacing=lv["row_spacing"])
        ref = layout.add_blockref(lv["block"], lv["insert"], dxfattribs=attrs)
        refs.append(ref)
        if i + 1 < len(chain):
            layout = doc.blocks.get(lv["block"])
    matrices = [Matrix44()]
    for ref in refs:
        # A level's copies (a MINSERT's cells) each place every copy of the
        # levels outside it; the inner matrix comes first.
        cells = list(ref.multi_insert()) if ref.dxf.get("column_count", 1) > 1 or ref.dxf.get("row_count", 1) > 1 \
            else [ref]
        matrices = [cell.matrix44() @ m for m in matrices for cell in cells]
    return matrices


def arc_points(centre, radius, start, sweep, n):
    a0 = math.radians(start)
    return [Vec3(centre) + Vec3.from_angle(a0 + sweep * i / n, radius) for i in range(n + 1)]


def outline_points(vertices, n):
    pts = []
    for i, (x0, y0, b) in enumerate(vertices):
        x1, y1, _ = vertices[(i + 1) % len(vertices)]
        p, q = Vec3(x0, y0), Vec3(x1, y1)
        if b == 0:
            seg = [p, q]
        else:
            c, _, _, r = bulge_to_arc(p, q, b)
            seg = arc_points(c, r, math.degrees((p - Vec3(c)).angle), 4 * math.atan(b), n)
        pts += seg if not pts else seg[1:]
    return pts


def stretches(m):
    """The largest and smallest stretch of the plane by the matrix."""
    u = m.transform_direction(Vec3(1, 0, 0))
    v = m.transform_direction(Vec3(0, 1, 0))
    uu, vv, uv = u.dot(u), v.dot(v), u.dot(v)
    root = math.hypot(uu - vv, 2 * uv)
    high = math.sqrt((uu + vv + root) / 2)
    return abs(u.x * v.y - u.y * v.x) / high, high


def write_row(f, name, chain):
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    doc.header["$HANDSEED"] = "FFFF"
    for layer in ("WST", "SAW", "K", "BOHR"):
        doc.layers.add(layer)
    for lv in chain:
        doc.blocks.new(name=lv["block"], base_point=lv["base"])
    spec = BLOCKS[chain[-1]["block"]]
    fill(doc.blocks.get(chain[-1]["block"]), spec)
    matrices = placements(chain, doc, doc.modelspace())
    drawing = "nest_%s.dxf" % name
    doc.saveas(os.path.join(out, drawing))

    outline, saw, centre, radius, start, end, hole, hole_radius = spec
    sweep = math.radians((end - start) % 360 or 360)
    lines = []
    box = [math.inf, math.inf, -math.inf, -math.inf]
    for m in matrices:
        low, high = stretches(m)
        round_ = abs(high - low) <= 1e-9 * high
        s, e = m.transform(Vec3(saw[0])), m.transform(Vec3(saw[1]))
        lines.append("SAW %.6f %.6f %.6f %.6f" % (s.x, s.y, e.x, e.y))
        c = m.transform(Vec3(hole))
        if round_:
            lines.append("HOLE %.6f %.6f %.6f" % (c.x, c.y, 2 * hole_radius * high))
        else:
            lines.append("OVAL %.6f %.6f %.6f %.6f" % (c.x, c.y, 2 * hole_radius * low, 2 * hole_radius * high))
        arc = list(m.transform_vertices(arc_points(centre, radius, start, sweep, 400)))
        lines.append("CURVE arc %.6f" % (radius * high if round_ else 0))
        lines += ["P %.4f %.4f" % (p.x, p.y) for p in arc]
        lines.append("CURVE outline 0")
        lines += ["P %.4f %.4f" % (p.x, p.y) for p in m.transform_vertices(outline_points(outline, 400))]
        # The box from points dense enough to reach the bulge's extremes.
        frame = list(m.transform_vertices(outline_points(outline, 100000)))
        box = [min(box[0], min(p.x for p in frame)), min(box[1], min(p.y for p in frame)),
               max(box[2], max(p.x for p in frame)), max(box[3], max(p.y for p in frame))]
    f.write("ROW %s %s\n" % (name, drawing))
    f.write("BOX %.6f %.6f %.6f %.6f\n" % tuple(box))
    f.write("\n".join(lines) + "\n")


with open(os.path.join(out, "nest_placements.txt"), "w") as f:
    for name, chain in ROWS:
        write_row(f, name, chain)
