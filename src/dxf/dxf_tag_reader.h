// Reading the tags of an ASCII DXF file: group code and value, one per two lines, as views into
// the file's bytes, with where each tag starts so that a writer can copy the file around them.
// Any version; line ends LF, CR LF or CR alone (old Mac files); blanks around a group code are
// allowed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora::dxf {

struct Tag {
    int code = 0;
    std::string_view value;  // the value line, without its line end
    std::size_t begin = 0;   // offset of the code line
    std::size_t end = 0;     // offset just past the value line's end
    std::int64_t line = 0;   // 1-based line of the code (a file may have more than 2^31 lines)
};

// What stopped the reading of tags.
enum class TagError { None, NotGroupCode, CodeWithoutValue };

class TagReader {
public:
    // first_line: the line number of the text's first line, when the text is a piece of a file.
    explicit TagReader(std::string_view text, std::int64_t first_line = 1);

    // The next tag, or nothing at the end of the text or at a broken tag (then error() says what
    // and where). A tag read by peek() is returned again by next().
    std::optional<Tag> next();
    std::optional<Tag> peek();
    TagError error() const { return _error; }
    std::int64_t error_line() const { return _error_line; }
    // The line the reader has reached: past the last tag read.
    std::int64_t line() const { return _line; }

private:
    std::optional<Tag> read();
    std::size_t line_end(std::size_t from) const;
    std::string_view _text;
    std::size_t _pos = 0;
    std::int64_t _line = 1;
    char _eol = '\n';
    std::optional<Tag> _peeked;
    TagError _error = TagError::None;
    std::int64_t _error_line = 0;
};

// Values: numbers independent of the locale; nothing when the text is not one (or not finite).
std::optional<double> to_real(std::string_view value);
std::optional<long long> to_integer(std::string_view value);
// Blanks at both ends removed.
std::string_view trimmed(std::string_view value);
// DXF names (layers, blocks) compare without regard to ASCII case.
bool same_name(std::string_view a, std::string_view b);

// Whether the bytes begin as a binary DXF file does.
bool is_binary_dxf(std::string_view text);

}  // namespace velmora::dxf
