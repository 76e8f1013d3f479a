// Text lookup: every user-visible text is written in Polish where it is used and passed through T,
// which returns the English catalogue entry in an English interface.
#pragma once

#include <QHash>
#include <QString>

#include <initializer_list>
#include <utility>

namespace velmora {

// One named value for a {placeholder}: texts as they are, numbers in plain decimal.
struct TArg {
    TArg(const char* name, const QString& value);
    TArg(const char* name, const char* value);
    TArg(const char* name, int value);
    TArg(const char* name, long value);
    TArg(const char* name, long long value);
    TArg(const char* name, unsigned long value);
    TArg(const char* name, unsigned long long value);
    TArg(const char* name, double value);

    QString name;
    QString value;
};

// The text in the interface language, with {name} placeholders filled from args. Without any
// named value the text comes back unchanged, braces included. Safe on any thread once the
// language is fixed.
QString T(const QString& polish, std::initializer_list<TArg> args = {});

// Replaces each {name} of text that has a value in args; other braces stay as they are.
QString fill_placeholders(const QString& text, std::initializer_list<TArg> args);

// The {name} placeholders of a text, in order of first appearance.
QStringList placeholders_of(const QString& text);

// English catalogue: exact Polish text → English text.
extern const QHash<QString, QString> EN_TEXTS;

// The catalogue as written in the source, so that duplicate keys can be found.
struct TextPair {
    const char* pl;
    const char* en;
};
const TextPair* en_text_pairs(std::size_t* count);

}  // namespace velmora
