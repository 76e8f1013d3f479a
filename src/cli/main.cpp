// velmora-trace: command-line tracing and export on the program's own engine.
#include "common/language.h"
#include "cli/trace_cli.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    velmora::set_ui_lang(velmora::ui_lang_setting());
    QTextStream out(stdout);
    QTextStream err(stderr);
    return velmora::run_trace_cli(app.arguments().mid(1), out, err);
}
