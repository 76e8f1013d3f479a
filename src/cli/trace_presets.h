// velmora-trace's presets: the built-in ones and those saved in the window, by name; --list-presets.
#pragma once

#include "cli/trace_options.h"
#include "common/outcome.h"
#include "vectorize/vector_params.h"

#include <QTextStream>

namespace velmora {

// The run's settings: the preset the options name (built-in, by either name, or saved in the
// window), then the --params file, then --mode and each --set. The usage error's text when no
// preset has that name. Problems with presets.json are warned of on err.
Outcome<VectorParams> trace_params(const TraceOptions& options, QTextStream& err);

// --list-presets: the built-in presets with both names, then the user's.
void list_presets(QTextStream& out, QTextStream& err);

}  // namespace velmora
