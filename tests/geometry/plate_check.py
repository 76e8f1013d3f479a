# Reads a DXF file with ezdxf (an independent reader) and prints, as JSON, its CIRCLE entities
# (centre, radius, layer) and its LWPOLYLINE entities (layer, closed, points as x, y, bulge).
import json
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
out = {"circles": [], "polylines": [], "other": []}
for e in doc.modelspace():
    kind = e.dxftype()
    if kind == "CIRCLE":
        out["circles"].append({"x": e.dxf.center.x, "y": e.dxf.center.y, "r": e.dxf.radius, "layer": e.dxf.layer})
    elif kind == "LWPOLYLINE":
        out["polylines"].append({"layer": e.dxf.layer, "closed": e.closed, "points": [list(p) for p in e.get_points("xyb")]})
    else:
        out["other"].append(kind)
print(json.dumps(out))
