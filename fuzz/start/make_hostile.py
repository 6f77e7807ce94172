#!/usr/bin/python3
# Writes the conversion fuzz driver's start drawings of nested and repeated
# inserts: a chain deeper than the nesting limit, a block inserting itself,
# a chain of blocks each inserting the next twice, and a MINSERT of more
# copies than the limit; and the closed periodic spline of Bezier pieces
# whose consecutive control points repeat (the conversion tests' drawing).
# Plain group text, so that the drawings stay small.
# Usage: /usr/bin/python3 make_hostile.py [output directory]
import os
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "conversion")


def groups(*pairs):
    return "".join(f"{code}\n{value}\n" for code, value in pairs)


def block(name, body):
    return groups((0, "BLOCK"), (2, name), (10, 0), (20, 0)) + body + groups((0, "ENDBLK"))


def insert(name, columns=1, rows=1):
    text = groups((0, "INSERT"), (8, "0"), (2, name), (10, 0), (20, 0))
    if columns > 1 or rows > 1:
        text += groups((70, columns), (71, rows), (44, 10), (45, 10))
    return text


def circle(x, y, r, layer="BOHRUNG_8"):
    return groups((0, "CIRCLE"), (8, layer), (10, x), (20, y), (40, r))


def drawing(path, blocks, entities):
    with open(os.path.join(out, path), "w", newline="\n") as f:
        f.write(groups((0, "SECTION"), (2, "BLOCKS")) + blocks + groups((0, "ENDSEC")))
        f.write(groups((0, "SECTION"), (2, "ENTITIES")) + entities + groups((0, "ENDSEC"), (0, "EOF")))


def chain(levels, inserts):
    return "".join(block(f"B{i}", insert(f"B{i + 1}") * inserts if i + 1 < levels else circle(5, 5, 4))
                   for i in range(levels))


drawing("insert_chain_deep.dxf", chain(1100, 1), insert("B0"))
drawing("insert_doubling.dxf", chain(41, 2), insert("B0"))
drawing("insert_self.dxf", block("S", circle(5, 5, 4) + insert("S")) + block("A", insert("B"))
        + block("B", circle(9, 9, 4) + insert("A")), insert("S") + insert("A"))
drawing("minsert_huge.dxf", block("K", circle(0, 0, 4)), insert("K", 100000, 100000))


def spline(x, y, layer="KONTUR"):
    # Cubic, eight control points, clamped knots 0,0,0,0,1,2,3,4,5,5,5,5, in the plane z = 0.
    text = groups((0, "SPLINE"), (8, layer), (70, 8), (71, 3), (72, 12), (73, 8), (74, 0))
    text += "".join(groups((40, k)) for k in (0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5))
    return text + "".join(groups((10, x + j), (20, y + (j % 2) * 3), (30, 0)) for j in range(8))


# Enough cubic splines that their sampling is shared out among the worker threads.
drawing("splines_cubic.dxf", "", "".join(spline((i % 20) * 10, (i // 20) * 10) for i in range(300)))


def bezier_spline():
    # The SPLINE of the conversion tests' drawing spline_bezier.dxf (written
    # by ezdxf): its groups as they stand there.
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "conversion", "tests", "data",
                        "spline_bezier.dxf")
    with open(path) as f:
        lines = [line.strip() for line in f.read().splitlines()]
    pairs = list(zip(lines[0::2], lines[1::2]))
    start = pairs.index(("0", "SPLINE"))
    end = next(i for i in range(start + 1, len(pairs)) if pairs[i][0] == "0")
    return groups(*pairs[start:end])


drawing("spline_bezier_pieces.dxf", "", bezier_spline())
