// Interface language: fixed once at start-up, before any window is built, and never changed
// while the process runs. A new choice in the selector takes effect at the next start.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace velmora {

// "pl" or "en".
QString ui_lang();
// Called by the entry sequence only, before the first text lookup.
void set_ui_lang(const QString& lang);

// The stored "ui/lang" when it is exactly "pl" or "en", otherwise the system locale (pl* → "pl",
// anything else → "en"). Never writes the key. Needs the application object.
QString ui_lang_setting();
// The decision itself, for a stored value and a locale name such as "pl_PL".
QString choose_ui_lang(const QVariant& stored, const QString& locale_name);

// The window's labels by key ("reset", "welcome", "ok_saved", …) in the interface language.
QHash<QString, QString> get_strings();

}  // namespace velmora
