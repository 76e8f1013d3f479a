// velmora-trace: the engine and the writers for scripted and batch work, without a window.
//   velmora-trace INPUT -o OUT [-o OUT…] [--width MM] [--mode arcs|lines] [--params FILE.json]
//                 [--set KEY=VALUE…] [--json]
//   velmora-trace INPUT… --out-dir DIR --format dxf[,svg,plt] [same options]
#pragma once

#include <QStringList>
#include <QTextStream>

namespace velmora {

enum TraceExit { TRACE_OK = 0, TRACE_USAGE = 1, TRACE_LOAD = 2, TRACE_VECTORIZE = 3, TRACE_WRITE = 4 };

// args without the program name. Progress and confirmations go to out, problems to err.
int run_trace_cli(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace velmora
