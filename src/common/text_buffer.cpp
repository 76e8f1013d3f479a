/*
 * Formats text pieces straight into one QByteArray. Each append asks room() for the largest size
 * its piece can need, writes there, then advances _used by the bytes actually written. A front gap
 * set at construction stays free before the text. take writes the front part at the end of that
 * gap, hands the array over, and leaves the buffer empty.
 */
#include "common/text_buffer.h"

#include "common/number_text.h"
#include "common/text_lines.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace velmora {

namespace {
constexpr qsizetype FIXED_ROOM = static_cast<qsizetype>(FIXED_TEXT_CAPACITY);
}  // namespace

TextBuffer::TextBuffer(qsizetype expected_bytes, qsizetype front_gap) : _gap(front_gap), _used(front_gap)
{
    // Qt leaves the bytes of a grown array unset, so a generous guess costs no writing.
    _buf.resize(front_gap + std::max<qsizetype>(expected_bytes, 4096));
}

char* TextBuffer::room(qsizetype n)
{
    // Growth at least doubles, so many small appends copy the array only a logarithmic number of
    // times; e.g. size 4096, used 4090, n 24 grows to 8192.
    if (_used + n > _buf.size()) _buf.resize(std::max(_buf.size() * 2, _used + n));
    return _buf.data() + _used;
}

void TextBuffer::append(std::string_view text)
{
    const qsizetype n = static_cast<qsizetype>(text.size());
    std::memcpy(room(n), text.data(), text.size());
    _used += n;
}

void TextBuffer::append_int(long long value)
{
    char* const at = room(24);
    // For a 64-bit long long, to_chars needs at most 20 chars (sign and 19 digits), so 24 bytes of
    // room suffice. ptr - at is the length written.
    _used += std::to_chars(at, at + 24, value).ptr - at;
}

void TextBuffer::append_fixed(double value, int decimals)
{
    _used += static_cast<qsizetype>(fixed_chars(room(FIXED_ROOM), value, decimals).size());
}

void TextBuffer::append_fixed_trimmed(double value, int decimals)
{
    _used += static_cast<qsizetype>(fixed_chars_trimmed(room(FIXED_ROOM), value, decimals).size());
}

void TextBuffer::line_break()
{
    append(std::string_view(LINE_BREAK));
}

QByteArray TextBuffer::take(std::string_view front)
{
    const qsizetype n = static_cast<qsizetype>(front.size());
    if (n > _gap) throw std::logic_error("TextBuffer: the front text does not fit its gap");
    // The front text ends exactly where the body starts; e.g. gap 16 and a 10-byte front are
    // written at 6..15, and remove(0, 6) drops the unused lead.
    const qsizetype start = _gap - n;
    if (n > 0) std::memcpy(_buf.data() + start, front.data(), front.size());  // an empty view may have no data
    QByteArray out = std::move(_buf);
    out.truncate(_used);
    out.remove(0, start);  // Qt drops leading bytes by moving the start, without copying
    _buf = QByteArray();
    _gap = _used = 0;
    return out;
}

}  // namespace velmora
