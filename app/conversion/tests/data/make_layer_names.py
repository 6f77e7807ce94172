#!/usr/bin/python3
# Writes the drawings of the layer-name tests with ezdxf, an independent DXF
# writer: one part whose layers a German shop names with umlauts and the
# diameter sign, in the three forms a drawing holds such names. The results
# are committed; the tests never run this.
# Usage: /usr/bin/python3 make_layer_names.py [output directory]
import io
import os
import sys

import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

# The part: a contour 300 x 200 from (0, 0) on "Fräsen", two holes of
# diameter 5 on "Bohrung_Ø5", one of diameter 8 on "Öffnung_É8".
CONTOUR = [(0, 0), (300, 0), (300, 200), (0, 200)]
HOLES = [("Bohrung_Ø5", (40, 30), 2.5), ("Bohrung_Ø5", (260, 170), 2.5), ("Öffnung_É8", (150, 100), 4)]


def escaped(text):
    # The form of a name whose letters the code page cannot hold: "\U+00E4".
    return "".join(c if ord(c) < 0x80 else "\\U+%04X" % ord(c) for c in text)


NAMES = ("Fräsen", "Bohrung_Ø5", "Öffnung_É8")


def part(version, name, escape=False):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    for layer in NAMES:
        doc.layers.add(layer)
    msp.add_lwpolyline(CONTOUR, close=True, dxfattribs={"layer": "Fräsen"})
    for layer, centre, radius in HOLES:
        msp.add_circle(centre, radius, dxfattribs={"layer": layer})
    doc.header["$HANDSEED"] = "FFFF"
    if not escape:
        doc.saveas(os.path.join(out, name))
        return
    # ezdxf refuses a backslash in a name: its text, with each name line
    # replaced by the escaped form, goes into the file in Windows-1252.
    stream = io.StringIO()
    doc.write(stream)
    lines = stream.getvalue().split("\n")
    lines = [escaped(line) if line in NAMES else line for line in lines]
    with open(os.path.join(out, name), "w", encoding="cp1252", newline="") as f:
        f.write("\n".join(lines))


part("R2000", "layer_names_cp1252.dxf")  # Windows-1252 bytes
part("R2007", "layer_names_utf8.dxf")  # UTF-8
part("R2000", "layer_names_escaped.dxf", True)  # "\U+00E4" escapes

# The holes as a machine must drill them: centre and diameter, as ezdxf reads
# the circles back (the contour's corner (0, 0) is the zero point).
with open(os.path.join(out, "layer_names.txt"), "w") as f:
    for circle in ezdxf.readfile(os.path.join(out, "layer_names_utf8.dxf")).modelspace().query("CIRCLE"):
        f.write("%g %g %g\n" % (circle.dxf.center.x, circle.dxf.center.y, 2 * circle.dxf.radius))
