/*
 * Scans every .cpp and .h file under the source tree's src folder with regular expressions and
 * returns what tests check the sources against: their include lines, the texts given as the first
 * argument of T, and the set of all string literals. Each scan lists the files afresh through
 * source_files, reads each whole as UTF-8 and matches over the full text. A run of adjacent
 * literals is folded into one text by join_literals, which takes each quoted piece and decodes it
 * with decode_literal.
 */
#include "source_texts.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// Decodes the body of a C++ string literal (escapes \n \t \" \\ \').
QString decode_literal(const QString& body)
{
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A backslash that is the last character has nothing after it, so it is kept as is and the
        // ++i below never reads past the end.
        if (body[i] != u'\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const QChar c = body[++i];
        if (c == u'n') out += u'\n';
        else if (c == u't') out += u'\t';
        else out += c;
    }
    return out;
}

QList<QString> source_files()
{
    QList<QString> files;
    QDirIterator it(QStringLiteral(VELMORA_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    return files;
}

QString read(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty text and so adds no matches.
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// A run of adjacent string literals ("a" "b" → "ab").
const QString LITERALS = QString::fromUtf8(R"re(((?:u8)?"(?:[^"\\\n]|\\.)*"(?:\s*(?:u8)?"(?:[^"\\\n]|\\.)*")*))re");

}  // namespace

QString join_literals(const QString& run)
{
    // Each match captures one literal's body without its quotes; a u8 prefix falls outside the
    // match and is dropped.
    static const QRegularExpression piece(QString::fromUtf8(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QString text;
    for (auto m = piece.globalMatch(run); m.hasNext();) text += decode_literal(m.next().captured(1));
    return text;
}

QList<SourceInclude> source_includes()
{
    static const QRegularExpression line(QStringLiteral(R"(^\s*#\s*include\s*(["<][^">]+[">]))"),
                                         QRegularExpression::MultilineOption);
    const QString root = QStringLiteral(VELMORA_SOURCE_DIR "/src/");
    QList<SourceInclude> found;
    for (const QString& file : source_files()) {
        // Cutting the root leaves the path under src/, so .../src/vectorize/pipeline.cpp becomes
        // vectorize/pipeline.cpp.
        for (auto m = line.globalMatch(read(file)); m.hasNext();) found.append({file.mid(root.size()), m.next().captured(1)});
    }
    return found;
}

// Every literal passed as the first argument of T.
QList<SourceText> t_calls()
{
    // The lookbehind stops T matching the tail of a longer name such as GET(; a call whose first
    // argument does not start with a literal is not found.
    static const QRegularExpression call(QString::fromUtf8(R"re((?<![A-Za-z0-9_])T\(\s*)re") + LITERALS);
    QList<SourceText> found;
    for (const QString& file : source_files()) {
        const QString src = read(file);
        for (auto m = call.globalMatch(src); m.hasNext();) found.append({file, join_literals(m.next().captured(1))});
    }
    return found;
}

// Every string literal outside the catalogue itself.
QSet<QString> all_literals()
{
    static const QRegularExpression lit(LITERALS);
    QSet<QString> found;
    for (const QString& file : source_files()) {
        // A set, so a text used in many places appears once.
        if (file.endsWith(QLatin1String("text_catalogue.h"))) continue;
        const QString src = read(file);
        for (auto m = lit.globalMatch(src); m.hasNext();) found.insert(join_literals(m.next().captured(1)));
    }
    return found;
}

