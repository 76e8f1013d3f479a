# Prints each outline of a DXF file's model space as ezdxf (an independent reader) reads it, as
# JSON: its type, box {x0, y0, x1, y1}, a circle's centre and radius, a polyline's arc edges
# (centre and radius) and how many edges it has.
import json
import math
import sys

import ezdxf
from ezdxf import bbox

doc = ezdxf.readfile(sys.argv[1])
out = []
for e in doc.modelspace():
    box = bbox.extents([e])
    item = {"type": e.dxftype(), "box": [box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y], "arcs": []}
    if e.dxftype() == "CIRCLE":
        item["centre"] = [e.dxf.center.x, e.dxf.center.y]
        item["radius"] = e.dxf.radius
    elif e.dxftype() == "LWPOLYLINE":
        pts = list(e.get_points("xyb"))
        item["edges"] = len(pts)
        for i, (x, y, b) in enumerate(pts):
            if b == 0:
                continue
            x1, y1, _ = pts[(i + 1) % len(pts)]
            centre, start, end, radius = ezdxf.math.bulge_to_arc((x, y), (x1, y1), b)
            item["arcs"].append([centre.x, centre.y, radius])
    elif e.dxftype() == "POLYLINE":
        vs = list(e.vertices)
        item["edges"] = len(vs)
        for i, v in enumerate(vs):
            b = v.dxf.bulge
            if b == 0:
                continue
            w = vs[(i + 1) % len(vs)]
            centre, start, end, radius = ezdxf.math.bulge_to_arc(v.dxf.location, w.dxf.location, b)
            item["arcs"].append([centre.x, centre.y, radius])
    out.append(item)
print(json.dumps(out))
