#include "export/dxf/dxf_tag_writer.h"

#include "common/number_text.h"
#include "export/text_lines.h"

namespace velmora::dxf {

void TagWriter::tag(int code, const QString& value)
{
    // Group codes are right-aligned in three columns, as DXF writers traditionally do.
    _text += QByteArray::number(code).rightJustified(3, ' ') + LINE_BREAK + value.toUtf8() + LINE_BREAK;
}

void TagWriter::real(int code, double value, int decimals)
{
    tag(code, QString::fromStdString(fixed_text(value, decimals)));
}

void TagWriter::replace(const QByteArray& placeholder, const QString& value)
{
    _text.replace(placeholder, value.toUtf8());
}

}  // namespace velmora::dxf
