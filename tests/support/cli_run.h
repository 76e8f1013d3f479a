// Runs velmora-trace's entry function in the test process, its two streams caught as text.
#pragma once

#include "cli/trace_cli.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

struct CliResult {
    int status;
    QString out;
    QString err;
};

inline CliResult trace(const QStringList& args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int status = velmora::run_trace_cli(args, o, e);
    return {status, out, err};
}
