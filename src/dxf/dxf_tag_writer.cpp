/*
 * Formats tags into a TextBuffer: code() pads the group code to three columns and ends its line,
 * and each tag overload then appends the value and a line break. Handles are a counter written in
 * upper-case hexadecimal, either into a stack buffer or directly at room taken in the buffer.
 */
#include "dxf/dxf_tag_writer.h"

#include <charconv>

namespace velmora::dxf {

// 8 becomes "  8", 62 becomes " 62" and 330 stays "330"; negative codes and codes above 999 get no
// padding.
void TagWriter::code(int c)
{
    // Group codes are right-aligned in three columns, as DXF writers traditionally do.
    if (c >= 0 && c < 10) {
        _text.append("  ");
    } else if (c >= 10 && c < 100) {
        _text.append(' ');
    }
    _text.append_int(c);
    _text.line_break();
}

void TagWriter::tag(int c, const QString& value)
{
    // Non-ASCII text goes out as its UTF-8 bytes.
    const QByteArray utf8 = value.toUtf8();
    tag(c, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void TagWriter::tag(int c, std::string_view value)
{
    code(c);
    _text.append(value);
    _text.line_break();
}

void TagWriter::tag(int c, int value)
{
    code(c);
    _text.append_int(value);
    _text.line_break();
}

void TagWriter::real(int c, double value, int decimals)
{
    code(c);
    _text.append_fixed(value, decimals);
    _text.line_break();
}

std::string_view TagWriter::handle_chars(char* buf, std::uint64_t h)
{
    // Base 16 writes lower-case digits, which the loop raises; a 64-bit value needs at most 16 of
    // the 24 characters.
    char* const end = std::to_chars(buf, buf + HANDLE_ROOM, h, 16).ptr;
    for (char* p = buf; p != end; ++p)
        if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    return {buf, static_cast<std::size_t>(end - buf)};
}

QString TagWriter::handle_text(std::uint64_t h)
{
    char buf[HANDLE_ROOM];
    const std::string_view text = handle_chars(buf, h);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void TagWriter::new_handle_tag(int c)
{
    code(c);
    // The digits are formatted at _text.room(HANDLE_ROOM) and their count is passed to commit, so
    // there is no temporary string; the counter advances once the digits are formatted.
    _text.commit(static_cast<qsizetype>(handle_chars(_text.room(HANDLE_ROOM), _next_handle++).size()));
    _text.line_break();
}

}  // namespace velmora::dxf
