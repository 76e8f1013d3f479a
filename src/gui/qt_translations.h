// Qt's own texts (standard buttons, file dialogs) in the interface language, from the
// translations Qt ships (Debian: qt6-translations-l10n).
#pragma once

#include <QString>

class QCoreApplication;

namespace velmora {

// Loads Qt's translation of `lang` ("pl") into the application; English needs none. Returns
// whether one was installed. Looks in Qt's translations folder, or in `folder` when given.
bool install_qt_translations(QCoreApplication& app, const QString& lang, const QString& folder = QString());

}  // namespace velmora
