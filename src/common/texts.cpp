/*
 * Translates interface texts and fills their {name} placeholders. The catalogue pairs are turned
 * once, at static initialisation, into a hash from Polish to English. When the interface language
 * is "en", T looks the Polish text up and falls back to the Polish text itself if there is no
 * entry; otherwise it keeps the Polish text, then substitutes arguments. Filling and listing
 * placeholders share one scanner, so both accept the same names: letters, digits or underscores
 * between braces.
 */
#include "common/texts.h"

#include "common/language.h"
#include "common/text_catalogue.h"

#include <QLocale>
#include <QStringList>

namespace velmora {

namespace {

QString plain_decimal(double v)
{
    // Shortest round-trip digits without an exponent; independent of the C locale.
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

bool is_name_char(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Calls visit(begin, end, name) for every {name} in text, begin/end covering the braces.
template <typename Visit>
void for_each_placeholder(const QString& text, Visit visit)
{
    qsizetype i = 0;
    while ((i = text.indexOf(u'{', i)) >= 0) {
        qsizetype j = i + 1;
        while (j < text.size() && is_name_char(text[j])) ++j;
        // Only a non-empty name closed directly by '}' counts. "{}" or "{a b}" stay as plain text,
        // and the scan resumes one past the '{'.
        if (j > i + 1 && j < text.size() && text[j] == u'}') {
            visit(i, j + 1, text.mid(i + 1, j - i - 1));
            i = j + 1;
        } else {
            ++i;
        }
    }
}

QHash<QString, QString> build_catalogue()
{
    std::size_t n = 0;
    const TextPair* pairs = en_text_pairs(&n);
    QHash<QString, QString> map;
    map.reserve(static_cast<qsizetype>(n));
    // On a duplicate Polish key, insert replaces the earlier value, so the later pair wins.
    for (std::size_t k = 0; k < n; ++k) map.insert(QString::fromUtf8(pairs[k].pl), QString::fromUtf8(pairs[k].en));
    return map;
}

}  // namespace

TArg::TArg(const char* n, const QString& v) : name(QString::fromUtf8(n)), value(v) {}
TArg::TArg(const char* n, const char* v) : name(QString::fromUtf8(n)), value(QString::fromUtf8(v)) {}
TArg::TArg(const char* n, int v) : name(QString::fromUtf8(n)), value(QString::number(v)) {}
TArg::TArg(const char* n, long v) : name(QString::fromUtf8(n)), value(QString::number(v)) {}
TArg::TArg(const char* n, long long v) : name(QString::fromUtf8(n)), value(QString::number(v)) {}
TArg::TArg(const char* n, unsigned long v) : name(QString::fromUtf8(n)), value(QString::number(v)) {}
TArg::TArg(const char* n, unsigned long long v) : name(QString::fromUtf8(n)), value(QString::number(v)) {}
TArg::TArg(const char* n, double v) : name(QString::fromUtf8(n)), value(plain_decimal(v)) {}

// EN_TEXT_PAIRS is a constexpr array, so it is already initialised when this hash is built.
const QHash<QString, QString> EN_TEXTS = build_catalogue();

const TextPair* en_text_pairs(std::size_t* count)
{
    *count = std::size(EN_TEXT_PAIRS);
    return EN_TEXT_PAIRS;
}

QString fill_placeholders(const QString& text, std::initializer_list<TArg> args)
{
    if (args.size() == 0) return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for_each_placeholder(text, [&](qsizetype begin, qsizetype end, const QString& name) {
        for (const TArg& a : args) {
            // A placeholder with no matching argument stays in the output unchanged, because
            // copied does not move past it. If args repeat a name, the first one is used.
            if (a.name == name) {
                out += QStringView(text).mid(copied, begin - copied);
                out += a.value;
                copied = end;
                break;
            }
        }
    });
    out += QStringView(text).mid(copied);
    return out;
}

QStringList placeholders_of(const QString& text)
{
    QStringList names;
    for_each_placeholder(text, [&](qsizetype, qsizetype, const QString& name) {
        if (!names.contains(name)) names << name;
    });
    return names;
}

QString T(const QString& polish, std::initializer_list<TArg> args)
{
    const QString& text = (ui_lang() == QLatin1String("en")) ? EN_TEXTS.value(polish, polish) : polish;
    return fill_placeholders(text, args);
}

}  // namespace velmora
