#!/usr/bin/python3
# Writes the drawings of elements a conversion cannot hold as XY geometry and
# of polylines as exporters write them, with ezdxf, an independent DXF
# writer, and left_out.txt: what ezdxf makes of each drawing in world
# coordinates. The results are committed; the tests never run this.
# Usage: /usr/bin/python3 make_left_out.py [output directory]
#
# Every drawing has a 500 x 300 outline on KONTUR (lower left corner at 0, 0)
# and a hole of diameter 8 at (100, 100) on BOHRUNG, unless said otherwise:
#   lo_circle.dxf      + a circle with extrusion (1, 0, 0) on BOHRUNG at WCS (0, 200, 9.5)
#   lo_arc.dxf         + an arc with extrusion (0, 1, 0) on KONTUR, reaching x = 770
#   lo_ellipse.dxf     + an ellipse with extrusion (0, 1, 0) on KONTUR
#   lo_bulge.dxf       + an LWPOLYLINE with a bulge, extrusion (1, 0, 0), on KONTUR
#   lo_spline.dxf      + a spline planar in the plane x = z on KONTUR
#   lo_insert.dxf      + a block's circle (extrusion Z) inserted with the extrusion (0, 1, 0), on BOHRUNG
#   lo_back.dxf        + a block's circle (extrusion (0, 0, -1)) whose insert (extrusion (0, 0, -1))
#                        maps it back into the XY plane, and a circle with extrusion (0, 0, -1):
#                        both holes are drilled
#   lo_mesh.dxf        + a 3 x 3 polygon mesh and a polyface mesh on KONTUR
#   lo_fit.dxf         outline: a closed spline-fit POLYLINE (flag 4): fit vertices (flag 8)
#                      on an octagon, frame vertices (flag 16) far outside; no hole
#   lo_noise.dxf       outline: a 100 x 60 LWPOLYLINE whose bulges are rounding noise
#                      (1.2246e-16, -6.1e-17, 1e-9), hole at (50, 30)
#   lo_bound.dxf       + an LWPOLYLINE on KONTUR with a bulge of 1e12 over a chord of 10 (an arc
#                      of all but a whole turn, radius 2.5e12): left out when read, the message
#                      names the bulge
#   lo_flat8.dxf       outline: a 600 x 400 LWPOLYLINE whose 600 edge has a bulge of 1e-8
#                      (radius 1.5e10, sagitta 3e-6), hole at (50, 30)
#   lo_flat7.dxf       the same with a bulge of -1e-7 (radius 1.5e9, sagitta 3e-5)
#   lo_xref.dxf        + two inserts of an undefined block FEHLT and two of an external
#                      reference XREF on KONTUR
#
# left_out.txt: "HOLE file x y" for each hole ezdxf places in the XY plane and
# "POINT file x y" for the points of the outline (fit vertices, corners) in order.
import os
import sys

import ezdxf
from ezdxf.math import Vec3

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
expected = []


def new(name, outline=True, hole=(100, 100)):
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    for layer in ("KONTUR", "BOHRUNG"):
        doc.layers.add(layer)
    msp = doc.modelspace()
    if outline:
        corners = [(0, 0), (500, 0), (500, 300), (0, 300)]
        msp.add_lwpolyline(corners, close=True, dxfattribs={"layer": "KONTUR"})
        expected.extend(("POINT", name, x, y) for x, y in corners + corners[:1])
    if hole:
        msp.add_circle(hole, 4, dxfattribs={"layer": "BOHRUNG"})
        expected.append(("HOLE", name, hole[0], hole[1]))
    return doc, msp


def save(doc, name):
    doc.saveas(os.path.join(out, name))


# A horizontal hole as 3D programs export it: its centre in object coordinates of (1, 0, 0).
doc, msp = new("lo_circle.dxf")
c = msp.add_circle((0, 0), 4, dxfattribs={"layer": "BOHRUNG", "extrusion": (1, 0, 0)})
ocs = c.ocs()
c.dxf.center = ocs.from_wcs(Vec3(0, 200, 9.5))
assert ocs.to_wcs(c.dxf.center).isclose((0, 200, 9.5))
save(doc, "lo_circle.dxf")

doc, msp = new("lo_arc.dxf")
msp.add_arc((600, 0), 170, 0, 90, dxfattribs={"layer": "KONTUR", "extrusion": (0, 1, 0)})
save(doc, "lo_arc.dxf")

doc, msp = new("lo_ellipse.dxf")
msp.add_ellipse((250, 150, 0), major_axis=(100, 0, 0), ratio=0.5, dxfattribs={"layer": "KONTUR", "extrusion": (0, 1, 0)})
save(doc, "lo_ellipse.dxf")

doc, msp = new("lo_bulge.dxf")
msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (50, 0)], format="xyseb",
                   dxfattribs={"layer": "KONTUR", "extrusion": (1, 0, 0)})
save(doc, "lo_bulge.dxf")

doc, msp = new("lo_spline.dxf")
msp.add_spline_control_frame([(100, 100, 100), (150, 200, 150), (250, 50, 250), (300, 150, 300)],
                             dxfattribs={"layer": "KONTUR"})
save(doc, "lo_spline.dxf")

doc, msp = new("lo_insert.dxf")
block = doc.blocks.new("LOCH")
block.add_circle((0, 0), 5, dxfattribs={"layer": "BOHRUNG"})
msp.add_blockref("LOCH", (0, 0), dxfattribs={"layer": "BOHRUNG", "extrusion": (0, 1, 0)})
save(doc, "lo_insert.dxf")

# A block's circle with the extrusion (0, 0, -1), inserted with the
# extrusion (0, 0, -1): ezdxf's virtual circle lies in the XY plane again.
doc, msp = new("lo_back.dxf")
block = doc.blocks.new("SEITE")
block.add_circle((10, 20), 4, dxfattribs={"layer": "BOHRUNG", "extrusion": (0, 0, -1)})
ref = msp.add_blockref("SEITE", (0, 0, 0), dxfattribs={"layer": "BOHRUNG", "extrusion": (0, 0, -1),
                                                        "rotation": 30})
circle = next(iter(ref.virtual_entities()))
assert Vec3(circle.dxf.extrusion).isclose((0, 0, 1)) or Vec3(circle.dxf.extrusion).isclose((0, 0, -1))
# Moved so that the hole lands at (300, 150).
centre = circle.ocs().to_wcs(circle.dxf.center)
ref.dxf.insert = ref.ocs().from_wcs(ref.ocs().to_wcs(ref.dxf.insert) + Vec3(300, 150, 0) - centre)
circle = next(iter(ref.virtual_entities()))
centre = circle.ocs().to_wcs(circle.dxf.center)
assert centre.isclose((300, 150, centre.z), abs_tol=1e-9)
expected.append(("HOLE", "lo_back.dxf", 300, 150))
minus = msp.add_circle((-400, 200), 4, dxfattribs={"layer": "BOHRUNG", "extrusion": (0, 0, -1)})
assert minus.ocs().to_wcs(minus.dxf.center).isclose((400, 200, 0))
expected.append(("HOLE", "lo_back.dxf", 400, 200))
save(doc, "lo_back.dxf")

doc, msp = new("lo_mesh.dxf")
mesh = msp.add_polymesh((3, 3), dxfattribs={"layer": "KONTUR"})
for m in range(3):
    for n in range(3):
        mesh.set_mesh_vertex((m, n), (100 + 150 * m, 50 + 100 * n, 10 * ((m + n) % 2)))
face = msp.add_polyface(dxfattribs={"layer": "KONTUR"})
face.append_face([(20, 20, 0), (480, 20, 0), (480, 280, 5), (20, 280, 5)])
save(doc, "lo_mesh.dxf")

# A spline-fit polyline as a drawing program writes it: the fit curve's
# vertices (flag 8) and the frame's control points (flag 16) in one list.
doc, msp = new("lo_fit.dxf", outline=False, hole=None)
octagon = [(200, 100), (300, 100), (370, 170), (370, 270), (300, 340), (200, 340), (130, 270), (130, 170)]
frame = [(100, 100), (200, 50), (300, 300), (400, 100)]
fit = msp.add_polyline2d([], close=True, dxfattribs={"layer": "KONTUR"})
fit.dxf.flags |= 4
fit.append_vertices(octagon, dxfattribs={"flags": 8})
fit.append_vertices(frame, dxfattribs={"flags": 16})
expected.extend(("POINT", "lo_fit.dxf", x, y) for x, y in octagon + octagon[:1])
save(doc, "lo_fit.dxf")

doc, msp = new("lo_noise.dxf", outline=False, hole=(50, 30))
msp.add_lwpolyline([(0, 0, 0, 0, 1.2246e-16), (100, 0, 0, 0, -6.1e-17), (100, 60, 0, 0, 1e-9), (0, 60, 0, 0, 0)],
                   format="xyseb", close=True, dxfattribs={"layer": "KONTUR"})
expected.extend(("POINT", "lo_noise.dxf", x, y) for x, y in [(0, 0), (100, 0), (100, 60), (0, 60), (0, 0)])
save(doc, "lo_noise.dxf")

doc, msp = new("lo_bound.dxf")
msp.add_lwpolyline([(100, 400, 0, 0, 1e12), (110, 400)], format="xyseb", dxfattribs={"layer": "KONTUR"})
save(doc, "lo_bound.dxf")

# An edge bent by less than any tolerance, at a radius no program holds.
for name, bulge in (("lo_flat8.dxf", 1e-8), ("lo_flat7.dxf", -1e-7)):
    doc, msp = new(name, outline=False, hole=(50, 30))
    corners = [(0, 0), (600, 0), (600, 400), (0, 400)]
    msp.add_lwpolyline([(0, 0, 0, 0, bulge), (600, 0), (600, 400), (0, 400)], format="xyseb", close=True,
                       dxfattribs={"layer": "KONTUR"})
    expected.extend(("POINT", name, x, y) for x, y in corners + corners[:1])
    save(doc, name)

doc, msp = new("lo_xref.dxf")
doc.add_xref_def("nebenan.dxf", "XREF")
for name in ("FEHLT", "XREF"):
    for x in (10, 20):
        msp.add_blockref(name, (x, x), dxfattribs={"layer": "KONTUR"})
save(doc, "lo_xref.dxf")
assert "FEHLT" not in doc.blocks

with open(os.path.join(out, "left_out.txt"), "w") as f:
    for kind, name, x, y in expected:
        f.write(f"{kind} {name} {x:.6f} {y:.6f}\n")
