// velmora-trace: the engine and the writers for scripted and batch work, without a window.
//   velmora-trace INPUT -o OUT [-o OUT…] [--width MM] [--mode arcs|lines] [--params FILE.json]
//                 [--set KEY=VALUE…] [--json]
//   velmora-trace INPUT… --out-dir DIR --format dxf[,svg,plt] [same options]
#pragma once

#include "export/export_job.h"
#include "import/picture_decoder.h"

#include <QStringList>
#include <QTextStream>

#include <functional>

namespace velmora {

enum TraceExit { TRACE_OK = 0, TRACE_USAGE = 1, TRACE_LOAD = 2, TRACE_VECTORIZE = 3, TRACE_WRITE = 4 };

// What reads the inputs: the program's own readers, or in tests readers that fail as a real one
// might (running out of memory, an exception of their own).
struct TraceReaders {
    std::function<Outcome<Decoded>(const QString& path)> decode = decode_asset;
    SplineFileReader convert_spline_file = dxf::convert_spline_file;
};

// args without the program name. Progress and confirmations go to out, problems to err. Whatever
// happens to one input (an exception included) is that input's failure; the others go on.
int run_trace_cli(const QStringList& args, QTextStream& out, QTextStream& err, const TraceReaders& readers = {});

}  // namespace velmora
