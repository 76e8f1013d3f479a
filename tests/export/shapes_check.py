# Reads a DXF file with ezdxf (an independent reader) and prints, as JSON, the audit's errors and
# fixes and every entity of model space in order: its type, layer and colour; a polyline's closed
# flag and vertices (x, y, bulge), LWPOLYLINE and R12 POLYLINE alike; a circle's centre and radius.
import json
import sys

from ezdxf import recover

doc, auditor = recover.readfile(sys.argv[1])
out = {
    "version": doc.dxfversion,
    "errors": [str(e.message) for e in auditor.errors],
    "fixes": [str(f.message) for f in auditor.fixes],
    "entities": [],
}
for e in doc.modelspace():
    item = {"type": e.dxftype(), "layer": e.dxf.layer, "color": e.dxf.color}
    if e.dxftype() == "LWPOLYLINE":
        item["closed"] = e.closed
        item["points"] = [list(p) for p in e.get_points("xyb")]
    elif e.dxftype() == "POLYLINE":
        item["closed"] = e.is_closed
        item["points"] = [[v.dxf.location.x, v.dxf.location.y, v.dxf.bulge] for v in e.vertices]
    elif e.dxftype() == "CIRCLE":
        item["center"] = [e.dxf.center.x, e.dxf.center.y]
        item["radius"] = e.dxf.radius
    out["entities"].append(item)
print(json.dumps(out))
