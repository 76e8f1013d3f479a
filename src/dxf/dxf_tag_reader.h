// Reading the tags of an ASCII DXF file: group code and value, one per two lines, as views into
// the file's bytes, with where each tag starts so that a writer can copy the file around them.
// Any version; line ends LF or CR LF; blanks around a group code are allowed.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace velmora::dxf {

struct Tag {
    int code = 0;
    std::string_view value;  // the value line, without its line end
    std::size_t begin = 0;   // offset of the code line
    std::size_t end = 0;     // offset just past the value line's end
    int line = 0;            // 1-based line of the code
};

class TagReader {
public:
    explicit TagReader(std::string_view text) : _text(text) {}

    // The next tag, or nothing at the end of the text or at a broken tag (then error() says what
    // and where). A tag read by peek() is returned again by next().
    std::optional<Tag> next();
    std::optional<Tag> peek();
    const char* error() const { return _error; }
    int error_line() const { return _error_line; }

private:
    std::optional<Tag> read();
    std::string_view _text;
    std::size_t _pos = 0;
    int _line = 1;
    std::optional<Tag> _peeked;
    const char* _error = nullptr;
    int _error_line = 0;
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
