# Measures, independently of the program's own readers, how far the outlines of a DXF file stand
# from reference outlines: ezdxf reads the file and breaks each polyline into its true lines and
# arcs, the arcs followed to 0.0005 mm, and the largest distance from a point of either outline to
# the other's polyline is printed as JSON.
#   deviation_check.py FILE.dxf REFERENCE.json   (a list of outlines, each a list of [x, y] in mm)
import json
import math
import sys

import ezdxf


def to_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


CELL = 0.5  # mm: segments are looked up in a grid of this size


def one_way(points, outline):
    n = len(outline)
    grid = {}
    for k in range(n):
        a, b = outline[k], outline[(k + 1) % n]
        for gx in range(int(math.floor(min(a[0], b[0]) / CELL)), int(math.floor(max(a[0], b[0]) / CELL)) + 1):
            for gy in range(int(math.floor(min(a[1], b[1]) / CELL)), int(math.floor(max(a[1], b[1]) / CELL)) + 1):
                grid.setdefault((gx, gy), []).append(k)
    worst = 0.0
    for p in points:
        gx, gy = int(math.floor(p[0] / CELL)), int(math.floor(p[1] / CELL))
        near = {k for dx in (-1, 0, 1) for dy in (-1, 0, 1) for k in grid.get((gx + dx, gy + dy), ())}
        best = min((to_segment(p, outline[k], outline[(k + 1) % n]) for k in near), default=math.inf)
        if best > CELL:  # nothing within a cell: look everywhere
            best = min(to_segment(p, outline[k], outline[(k + 1) % n]) for k in range(n))
        worst = max(worst, best)
    return worst


doc = ezdxf.readfile(sys.argv[1])
with open(sys.argv[2]) as f:
    reference = json.load(f)
outlines = []
for e in doc.modelspace():
    if e.dxftype() in ("LWPOLYLINE", "POLYLINE"):
        pts = []
        for part in e.virtual_entities():
            if part.dxftype() == "LINE":
                pts += [(part.dxf.start.x, part.dxf.start.y), (part.dxf.end.x, part.dxf.end.y)]
            elif part.dxftype() == "ARC":
                arc = [(v.x, v.y) for v in part.flattening(sagitta=0.0005)]
                # ezdxf turns every arc counterclockwise: follow the polyline's own direction.
                if pts and math.hypot(arc[-1][0] - pts[-1][0], arc[-1][1] - pts[-1][1]) < math.hypot(arc[0][0] - pts[-1][0], arc[0][1] - pts[-1][1]):
                    arc.reverse()
                pts += arc
        if len(pts) > 1 and math.hypot(pts[-1][0] - pts[0][0], pts[-1][1] - pts[0][1]) < 1e-9:
            pts.pop()
        outlines.append(pts)
worst = 0.0
for got, want in zip(outlines, reference):
    worst = max(worst, one_way(got, want), one_way(want, got))
print(json.dumps({"outlines": len(outlines), "version": doc.dxfversion, "max_deviation_mm": worst}))
