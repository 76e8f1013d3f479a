// Reads the program's sources for the texts they pass to T and for all their string literals.
#pragma once

#include <QList>
#include <QSet>
#include <QString>

struct SourceText {
    QString file;
    QString text;
};

// A run of adjacent C++ string literals as one decoded text ("a" "b\\n" → ab and a line break).
QString join_literals(const QString& run);
// Every literal passed as the first argument of T, in the files under src/.
QList<SourceText> t_calls();
struct SourceInclude {
    QString file;    // relative to src/, as "vectorize/pipeline.cpp"
    QString header;  // as written: "gui/velmora.h" or <QWidget>, with its quotes or brackets
};
// Every #include line of the files under src/.
QList<SourceInclude> source_includes();

// Every string literal under src/ outside the catalogue itself.
QSet<QString> all_literals();
