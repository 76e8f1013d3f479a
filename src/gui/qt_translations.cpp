#include "gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velmora {

bool install_qt_translations(QCoreApplication& app, const QString& lang, const QString& folder)
{
    if (lang == QLatin1String("en")) return false;
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // qt_pl is the catalogue of Qt's modules; qtbase_pl holds the widgets' texts it refers to.
    bool any = false;
    for (const char* name : {"qtbase", "qt"}) {
        auto* t = new QTranslator(&app);
        if (t->load(QString::fromLatin1(name) + u'_' + lang, dir) && QCoreApplication::installTranslator(t)) {
            any = true;
        } else {
            delete t;
        }
    }
    return any;
}

}  // namespace velmora
