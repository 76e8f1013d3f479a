// Entry sequence of the Velmora program.
#include "app/app_icon.h"
#include "app/display_check.h"
#include "app/language.h"
#include "app/velmora.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace velmora;

    std::setlocale(LC_ALL, "");

    std::string advice;
    if (!display_available(&advice)) {
        std::fputs(advice.c_str(), stderr);
        return 1;
    }

    QApplication app(argc, argv);
    set_ui_lang(ui_lang_setting());  // before the first text lookup: texts are chosen as widgets are built
    apply_app_icon(app);

    Velmora window;
    window.show();
    return app.exec();
}
