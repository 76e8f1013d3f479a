/*
 * Splits ASCII DXF text into code/value tags without copying: each Tag views the text and records
 * its byte range and starting line. peek() stores one read() result in _peeked, which next() hands
 * back before reading on. read() skips blank lines, parses the code line and takes the following
 * line as the value. A bad code, or a code with no value line, records the error and its line, and
 * from then on nothing is returned. The number parsers use std::from_chars, so they ignore the
 * locale.
 */
#include "dxf/dxf_tag_reader.h"

#include <charconv>
#include <cmath>

namespace velmora::dxf {

namespace {
bool blank(char c)
{
    return c == ' ' || c == '\t';
}
}  // namespace

std::string_view trimmed(std::string_view v)
{
    while (!v.empty() && (blank(v.front()) || v.front() == '\r')) v.remove_prefix(1);
    while (!v.empty() && (blank(v.back()) || v.back() == '\r')) v.remove_suffix(1);
    return v;
}

std::optional<double> to_real(std::string_view value)
{
    value = trimmed(value);
    // from_chars accepts a leading '-' but not a '+', so the '+' is dropped first: "+1.5" gives
    // 1.5.
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    double out = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    // The whole trimmed text must be consumed: "1.5x" is refused, and inf or nan parse but fail
    // isfinite.
    if (ec != std::errc() || ptr != value.data() + value.size() || !std::isfinite(out)) return std::nullopt;
    return out;
}

std::optional<long long> to_integer(std::string_view value)
{
    value = trimmed(value);
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    long long out = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    // A value beyond the range of long long gives result_out_of_range and is refused.
    if (ec != std::errc() || ptr != value.data() + value.size()) return std::nullopt;
    return out;
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII A to Z are folded; every other byte must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool is_binary_dxf(std::string_view text)
{
    // substr caps a shorter text, which then cannot match the 18-byte marker.
    return text.substr(0, 18) == "AutoCAD Binary DXF";
}

TagReader::TagReader(std::string_view text, std::int64_t first_line) : _text(text), _line(first_line)
{
    // Lines end at LF (a CR before it belongs to the line end); a file with no LF at all but CRs
    // comes from an old Mac program, whose lines end at CR.
    if (text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos) _eol = '\r';
}

std::optional<Tag> TagReader::peek()
{
    if (!_peeked) _peeked = read();
    return _peeked;
}

std::optional<Tag> TagReader::next()
{
    // Returning the stored tag clears it, so the next call reads on from _pos.
    if (_peeked) {
        std::optional<Tag> t = std::move(_peeked);
        _peeked.reset();
        return t;
    }
    return read();
}

std::size_t TagReader::line_end(std::size_t from) const
{
    // Without another _eol, the line runs to the end of the text.
    const std::size_t at = _text.find(_eol, from);
    return at == std::string_view::npos ? _text.size() : at;
}

std::optional<Tag> TagReader::read()
{
    if (_error != TagError::None) return std::nullopt;
    // Empty lines between tags (a trailing line end, say) are not tags.
    std::size_t line_start = _pos;  // a tag begins with its code line, blanks before the code included
    // Only _eol advances the line count: in a CR LF file each CR is skipped without counting,
    // while in a CR-only file each CR counts.
    while (_pos < _text.size() && (_text[_pos] == '\n' || _text[_pos] == '\r' || blank(_text[_pos]))) {
        if (_text[_pos] == _eol) ++_line, line_start = _pos + 1;
        ++_pos;
    }
    if (_pos >= _text.size()) return std::nullopt;
    Tag t;
    t.begin = line_start;
    t.line = _line;
    const std::size_t code_end = line_end(_pos);
    const std::optional<long long> code = to_integer(_text.substr(_pos, code_end - _pos));
    // Anything that is not a number, or a number outside -5 to 1071, stops reading here.
    if (!code || *code < -5 || *code > 1071) {
        _error = TagError::NotGroupCode;
        _error_line = _line;
        return std::nullopt;
    }
    t.code = static_cast<int>(*code);
    // A code on the text's last line has no value line after it.
    if (code_end >= _text.size()) {
        _error = TagError::CodeWithoutValue;
        _error_line = _line;
        return std::nullopt;
    }
    const std::size_t value_begin = code_end + 1;
    const std::size_t value_end = line_end(value_begin);
    std::string_view value = _text.substr(value_begin, value_end - value_begin);
    // Only one trailing CR is dropped; blanks before it stay part of the value.
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    t.value = value;
    // Blank lines skipped above were already counted, so each tag adds exactly its two lines.
    _line += 2;
    // At the end of the text, _pos stays at its size, so the next read returns nothing.
    _pos = value_end < _text.size() ? value_end + 1 : value_end;
    t.end = _pos;
    return t;
}

}  // namespace velmora::dxf
