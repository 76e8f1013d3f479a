# Writes, with ezdxf, a drawing full of splines and the true points of each model-space spline:
#   make_spline_fixture.py OUT.dxf POINTS.json [DXF version]
# Splines of degree 2 and 3, rational, closed, from fit points only, on several layers and colours,
# one inside a block that model space references; a line and a circle beside them; a layer name
# with Polish letters.
import json
import math
import sys

import ezdxf

version = sys.argv[3] if len(sys.argv) > 3 else "R2010"
doc = ezdxf.new(version)
msp = doc.modelspace()
doc.layers.add("Kontur", color=1)
# ezdxf writes letters beyond an old file's code page as \U+017c but reads back only upper-case
# hex, so the old versions get a name whose escapes are digits only.
polish = "Łuki żółte" if version >= "R2007" else "Łuk ósmy"
doc.layers.add(polish, color=2)

msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "Kontur"})
msp.add_circle((50, 50), 10, dxfattribs={"color": 5})
msp.add_open_spline([(0, 0), (20, 40), (40, -10), (60, 30), (80, 0)], degree=2,
                    dxfattribs={"layer": "Kontur", "color": 3})
msp.add_open_spline([(0, 100), (30, 160), (60, 90), (90, 150), (120, 100), (150, 130)], degree=3,
                    dxfattribs={"layer": polish})
msp.add_rational_spline([(200, 0), (200, 80), (280, 80), (280, 0)], [1, 3, 0.5, 1], degree=3,
                        dxfattribs={"color": 6})
closed = msp.add_spline(dxfattribs={"layer": "Kontur"})
closed.set_closed([(300, 0, 0), (340, 40, 0), (380, 0, 0), (340, -40, 0)], degree=3)
msp.add_spline([(0, 200), (25, 240), (50, 210), (75, 260), (100, 200)], dxfattribs={"color": 1})
ring = [(400 + 30 * math.cos(a * math.pi / 8), 100 + 30 * math.sin(a * math.pi / 8)) for a in range(16)]
msp.add_rational_spline(ring + ring[:3], [1 + (i % 3) * 0.5 for i in range(19)], degree=3)

blk = doc.blocks.new("WZOR")
blk.add_open_spline([(0, 0), (5, 10), (10, 0), (15, 10)], degree=3)
msp.add_blockref("WZOR", (500, 0), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})

truth = []
for e in msp.query("SPLINE"):
    tool = e.construction_tool()
    truth.append({"layer": e.dxf.layer, "points": [[p.x, p.y] for p in tool.approximate(4000)]})
doc.saveas(sys.argv[1])
with open(sys.argv[2], "w") as f:
    json.dump(truth, f)
