// Entry sequence of the Velmora program.
#include "gui/app_icon.h"
#include "gui/display_check.h"
#include "common/language.h"
#include "gui/velmora.h"
#include "diagnostics/crash_logging.h"
#include "gui/error_dialog.h"
#include "gui/qt_translations.h"
#include "gui/startup_import.h"
#include "gui/velmora_application.h"

#include <QTimer>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace velmora;

#if !defined(Q_OS_WIN) && defined(SIGXFSZ)
    // Past the file-size limit write() then fails with EFBIG, which the save reports; by default
    // the signal killed the program before that message could be given.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::setlocale(LC_ALL, "");

    std::string advice;
    if (!display_available(&advice)) {
        std::fputs(advice.c_str(), stderr);
        return 1;
    }

    VelmoraApplication app(argc, argv);
    set_ui_lang(ui_lang_setting());  // before the first text lookup: texts are chosen as widgets are built
    install_qt_translations(app, ui_lang());  // Qt's own dialogs and buttons in the same language
    install_crash_logging(&app);
    apply_app_icon(app);

    Velmora window;
    set_crash_window(&window);
    window.show();
    import_startup_file(window.pictures(), app.arguments(), &window.jobs());  // velmora FILE, as a file manager opens it
    QTimer::singleShot(600, &window, &report_previous_crash);
    return app.exec();
}
