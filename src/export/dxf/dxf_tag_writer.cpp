#include "export/dxf/dxf_tag_writer.h"

#include "common/number_text.h"
#include "export/text_lines.h"

#include <cstdio>

namespace velmora::dxf {

void TagWriter::code(int c)
{
    // Group codes are right-aligned in three columns, as DXF writers traditionally do.
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%3d", c);
    _text.append(buf, n);
    _text.append(LINE_BREAK);
}

void TagWriter::tag(int c, const QString& value)
{
    code(c);
    _text.append(value.toUtf8());
    _text.append(LINE_BREAK);
}

void TagWriter::tag(int c, int value)
{
    code(c);
    _text.append(QByteArray::number(value));
    _text.append(LINE_BREAK);
}

void TagWriter::real(int c, double value, int decimals)
{
    // Written straight into the buffer: a halftone page has millions of coordinates.
    code(c);
    _text.append(QByteArray::fromStdString(fixed_text(value, decimals)));
    _text.append(LINE_BREAK);
}

void TagWriter::replace(const QByteArray& placeholder, const QString& value)
{
    _text.replace(placeholder, value.toUtf8());
}

}  // namespace velmora::dxf
