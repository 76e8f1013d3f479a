/*
 * Keeps the interface language in one file-level string and decides it from the stored setting or
 * the system locale. The entry sequence gets a choice from ui_lang_setting and passes it to
 * set_ui_lang, after which ui_lang gives it; until then LANG holds "pl".
 */
#include "common/language.h"

#include "common/settings_keys.h"
#include "common/settings_store.h"
#include "common/texts.h"

#include <QLocale>

namespace velmora {

namespace {
// Written once by the entry sequence before any other thread exists; read-only afterwards.
QString LANG = QStringLiteral("pl");
}  // namespace

QString ui_lang()
{
    return LANG;
}

void set_ui_lang(const QString& lang)
{
    // Any text other than exactly "en" (also "EN" or an empty text) becomes "pl", so LANG only
    // ever holds one of the two codes.
    LANG = (lang == QLatin1String("en")) ? QStringLiteral("en") : QStringLiteral("pl");
}

QString choose_ui_lang(const QVariant& stored, const QString& locale_name)
{
    const QString s = stored.isValid() ? stored.toString() : QString();
    // Case counts: a stored "EN" is not taken and the locale decides.
    if (s == QLatin1String("pl") || s == QLatin1String("en")) return s;
    // Example: "pl_PL" or "PL" gives "pl"; "en_US", "de_DE" or an empty name gives "en".
    return locale_name.toLower().startsWith(QLatin1String("pl")) ? QStringLiteral("pl") : QStringLiteral("en");
}

QString ui_lang_setting()
{
    const auto settings = open_settings();
    // A store that cannot be read gives "pl" without looking at the locale.
    if (settings->status() != QSettings::NoError) return QStringLiteral("pl");
    // Only read: the locale's choice is not stored, the key stays absent until the user picks.
    return choose_ui_lang(read_setting(*settings, SettingKey::UiLang), QLocale::system().name());
}

QHash<QString, QString> get_strings()
{
    // A fresh hash is built on each call.
    return {
        {"reset", T("↩  PRZYWRÓĆ CAŁY OBRAZ")},
        {"params", T("PARAMETRY WEKTORYZACJI:")},
        {"edge", T("Wygładzanie krawędzi")},
        {"thresh", T("Próg czułości (Threshold)")},
        {"path", T("Gładkość ścieżki (Path)")},
        {"epsilon", T("Uproszczenie odcinków (Epsilon)")},
        {"filter", T("Filtr drobnych detali")},
        {"invert", T("Odwróć kolory (Negatyw)")},
        {"brightness", T("Jasność")},
        {"contrast", T("Kontrast")},
        {"denoise", T("🧹 USUŃ SZUM")},
        {"welcome", T("WGRAJ PLIK (PDF/DXF/IMG)\nUstaw szerokość (mm)\n\nZoom: kółko myszy\nPan: LPM\nCrop: PPM")},
        {"err_load", T("Błąd wczytywania")},
        {"err_export", T("Błąd eksportu")},
        {"ok_saved", T("Zapisano")},
    };
}

}  // namespace velmora
