# Prints the extents of a DXF file's model space as ezdxf (an independent reader) measures them,
# arcs included, as JSON: {"width": …, "height": …}.
import json
import sys

import ezdxf
from ezdxf import bbox

doc = ezdxf.readfile(sys.argv[1])
box = bbox.extents(doc.modelspace())
print(json.dumps({"width": box.size.x, "height": box.size.y}))
