// velmora-trace: command-line tracing and export on the program's own engine.
#include "common/language.h"
#include "cli/trace_cli.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
#if !defined(Q_OS_WIN) && defined(SIGXFSZ)
    // Past the file-size limit write() then fails with EFBIG, which the save reports; by default
    // the signal killed the program before that message could be given.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    velmora::set_ui_lang(velmora::ui_lang_setting());
    QTextStream out(stdout);
    QTextStream err(stderr);
    return velmora::run_trace_cli(app.arguments().mid(1), out, err);
}
