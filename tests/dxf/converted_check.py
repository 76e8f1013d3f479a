# Reads a converted drawing with ezdxf and prints, as JSON: version, audit errors and fixes, the
# kinds of model space, the kinds in block WZOR, and for each model-space LWPOLYLINE its layer,
# colour and the largest distance from the true points of the spline it replaced (TRUTH.json, in
# model-space order) to it.
#   converted_check.py CONVERTED.dxf TRUTH.json
import json
import math
import sys

from ezdxf import recover

doc, auditor = recover.readfile(sys.argv[1])
truth = json.load(open(sys.argv[2]))


def distance(p, pts):
    best = math.inf
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        dx, dy = bx - ax, by - ay
        l2 = dx * dx + dy * dy
        t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - ay) * dy) / l2))
        best = min(best, math.hypot(p[0] - (ax + t * dx), p[1] - (ay + t * dy)))
    return best


polys = [e for e in doc.modelspace() if e.dxftype() == "LWPOLYLINE"]
out = {
    "version": doc.dxfversion,
    "errors": [str(e.message) for e in auditor.errors],
    "fixes": [str(f.message) for f in auditor.fixes],
    "model": [e.dxftype() for e in doc.modelspace()],
    "block": [e.dxftype() for e in doc.blocks.get("WZOR")] if "WZOR" in doc.blocks else [],
    "polylines": [],
}
for i, e in enumerate(polys):
    pts = [(x, y) for x, y in e.get_points("xy")]
    worst = max(distance(p, pts) for p in truth[i]["points"]) if i < len(truth) else None
    out["polylines"].append({"layer": e.dxf.layer, "color": e.dxf.color, "closed": e.closed, "worst": worst,
                             "truth_layer": truth[i]["layer"] if i < len(truth) else None})
print(json.dumps(out))
