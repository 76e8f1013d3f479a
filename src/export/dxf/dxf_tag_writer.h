// The tag layer of our DXF module: group code / value pairs, one per two lines, and the handles
// of a drawing. The drawing writer builds on it; a reader will share the tag form.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace velmora::dxf {

class TagWriter {
public:
    void tag(int code, const QString& value);
    void tag(int code, const char* value) { tag(code, QString::fromLatin1(value)); }
    void tag(int code, int value);
    // Reals with a fixed number of decimals, independent of the C locale.
    void real(int code, double value, int decimals);
    // A new handle, as DXF writes them (upper-case hexadecimal).
    QString new_handle() { return QString::number(_next_handle++, 16).toUpper(); }
    // The first handle not yet given out: the drawing's $HANDSEED.
    QString handseed() const { return QString::number(_next_handle, 16).toUpper(); }

    const QByteArray& text() const { return _text; }
    // Replaces a placeholder value written earlier (the handle seed is only known at the end).
    void replace(const QByteArray& placeholder, const QString& value);

private:
    void code(int code);
    QByteArray _text;
    std::uint64_t _next_handle = 1;
};

}  // namespace velmora::dxf
