/*
 * Holds the process's interface language and chooses it. A stored ui/lang of exactly pl or en
 * wins; otherwise a system locale name starting with pl gives Polish and any other gives English.
 * set_ui_lang takes only en as English and turns anything else into Polish. label_table maps short
 * keys to the window's texts in either language, and get_strings returns the table for the current
 * language.
 */
#include "app/language.h"

#include "app/settings_store.h"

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
    LANG = (lang == QLatin1String("en")) ? QStringLiteral("en") : QStringLiteral("pl");
}

// An invalid stored value with locale pl_PL gives pl; with de_DE it gives en. A stored fr is
// ignored and the locale decides.
QString choose_ui_lang(const QVariant& stored, const QString& locale_name)
{
    const QString s = stored.isValid() ? stored.toString() : QString();
    if (s == QLatin1String("pl") || s == QLatin1String("en")) return s;
    return locale_name.toLower().startsWith(QLatin1String("pl")) ? QStringLiteral("pl") : QStringLiteral("en");
}

QString ui_lang_setting()
{
    const auto settings = open_settings();
    // Unreadable settings give Polish, whatever the locale.
    if (settings->status() != QSettings::NoError) return QStringLiteral("pl");
    // Only read: the locale's choice is not stored, the key stays absent until the user picks.
    return choose_ui_lang(settings->value(QStringLiteral("ui/lang")), QLocale::system().name());
}

// Any code other than pl gets the English table, so an unknown code never yields an empty table.
QHash<QString, QString> label_table(const QString& lang)
{
    if (lang == QLatin1String("pl")) {
        return {
            {"reset", "↩  PRZYWRÓĆ CAŁY OBRAZ"},
            {"params", "PARAMETRY WEKTORYZACJI:"},
            {"edge", "Wygładzanie krawędzi"},
            {"thresh", "Próg czułości (Threshold)"},
            {"path", "Gładkość ścieżki (Path)"},
            {"epsilon", "Uproszczenie odcinków (Epsilon)"},
            {"filter", "Filtr drobnych detali"},
            {"invert", "Odwróć kolory (Negatyw)"},
            {"brightness", "Jasność"},
            {"contrast", "Kontrast"},
            {"denoise", "🧹 USUŃ SZUM"},
            {"welcome", "WGRAJ PLIK (PDF/DXF/IMG)\nUstaw szerokość (mm)\n\nZoom: kółko myszy\nPan: LPM\nCrop: PPM"},
            {"err_load", "Błąd wczytywania"},
            {"err_export", "Błąd eksportu"},
            {"ok_saved", "Zapisano"},
        };
    }
    return {
        {"reset", "↩  RESTORE FULL IMAGE"},
        {"params", "VECTORIZATION SETTINGS:"},
        {"edge", "Edge smoothing"},
        {"thresh", "Sensitivity threshold (Threshold)"},
        {"path", "Path smoothness (Path)"},
        {"epsilon", "Simplify segments (Epsilon)"},
        {"filter", "Small detail filter"},
        {"invert", "Invert colors (negative)"},
        {"brightness", "Brightness"},
        {"contrast", "Contrast"},
        {"denoise", "🧹 REMOVE NOISE"},
        {"welcome", "LOAD FILE (PDF/DXF/IMG)\nSet width (mm)\n\nZoom: mouse wheel\nPan: LMB\nCrop: RMB"},
        {"err_load", "Load error"},
        {"err_export", "Export error"},
        {"ok_saved", "Saved"},
    };
}

QHash<QString, QString> get_strings()
{
    return label_table(LANG);
}

}  // namespace velmora
