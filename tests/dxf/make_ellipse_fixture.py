# Writes, with ezdxf, a drawing of ellipses and the true points of each as drawn in model space:
#   make_ellipse_fixture.py OUT.dxf POINTS.json
# Whole and partial ellipses, turned, through parameter 0, with extrusion (0, 0, -1), and the same
# inside a block that model space places turned, scaled and mirrored (ezdxf expands those).
import json
import math
import sys

import ezdxf

doc = ezdxf.new("R2010")
msp = doc.modelspace()
shapes = [
    dict(center=(0, 0), major_axis=(40, 0), ratio=0.5, start_param=0, end_param=math.tau),
    dict(center=(100, 0), major_axis=(0, 30), ratio=0.3, start_param=0.5, end_param=2.5),
    dict(center=(200, 0), major_axis=(20, 20), ratio=0.6, start_param=5.0, end_param=1.0),
    dict(center=(300, 0), major_axis=(-30, 10), ratio=0.25, start_param=1.0, end_param=4.0, extrusion=(0, 0, -1)),
    dict(center=(400, 0), major_axis=(25, 0), ratio=1.0, start_param=0, end_param=math.tau, extrusion=(0, 0, -1)),
]
blk = doc.blocks.new("OWALE")
for s in shapes:
    attribs = {"extrusion": s["extrusion"]} if "extrusion" in s else {}
    msp.add_ellipse(s["center"], s["major_axis"], s["ratio"], s["start_param"], s["end_param"], dxfattribs=attribs)
    blk.add_ellipse(s["center"], s["major_axis"], s["ratio"], s["start_param"], s["end_param"], dxfattribs=attribs)
ref = msp.add_blockref("OWALE", (0, 300), dxfattribs={"xscale": -1.5, "yscale": 1.5, "rotation": 20})

truth = []
for e in list(msp.query("ELLIPSE")) + list(ref.virtual_entities()):
    truth.append([[p.x, p.y] for p in e.construction_tool().vertices(
        [e.dxf.start_param + (i / 2000.0) * ((e.dxf.end_param - e.dxf.start_param) % math.tau or math.tau) for i in range(2001)])])
doc.saveas(sys.argv[1])
with open(sys.argv[2], "w") as f:
    json.dump(truth, f)
