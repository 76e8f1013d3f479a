# Reads a DXF file with ezdxf (an independent reader) and prints, as JSON: the audit's errors and
# fixes, the header units, and every LWPOLYLINE of model space (layer, colour, closed, points).
import json
import sys

import ezdxf
from ezdxf import recover

doc, auditor = recover.readfile(sys.argv[1])
out = {
    "version": doc.dxfversion,
    "errors": [str(e.message) for e in auditor.errors],
    "fixes": [str(f.message) for f in auditor.fixes],
    "insunits": doc.header.get("$INSUNITS"),
    "polylines": [],
    "other": [],
}
for e in doc.modelspace():
    if e.dxftype() == "LWPOLYLINE":
        out["polylines"].append({
            "layer": e.dxf.layer,
            "color": e.dxf.color,
            "closed": e.closed,
            "points": [list(p) for p in e.get_points("xyb")],
        })
    else:
        out["other"].append(e.dxftype())
print(json.dumps(out))
