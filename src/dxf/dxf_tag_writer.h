// The tag layer of our DXF module: group code / value pairs, one per two lines, and the handles
// of a drawing. The drawing writer builds on it; a reader will share the tag form.
#pragma once

#include "common/text_buffer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>

namespace velmora::dxf {

class TagWriter {
public:
    // front_gap: room kept in front of the first tag for tags written last; see take_text.
    // first_handle: where this writer's handles start (a part of a drawing written apart).
    explicit TagWriter(qsizetype expected_bytes = 0, qsizetype front_gap = 0, std::uint64_t first_handle = 1)
        : _text(expected_bytes, front_gap), _next_handle(first_handle)
    {
    }

    void tag(int code, const QString& value);
    // ASCII values, written as they are.
    void tag(int code, std::string_view value);
    void tag(int code, const char* value) { tag(code, std::string_view(value)); }
    void tag(int code, int value);
    // Reals with a fixed number of decimals, independent of the C locale.
    void real(int code, double value, int decimals);
    // A new handle, as DXF writes them (upper-case hexadecimal).
    QString new_handle() { return handle_text(_next_handle++); }
    // A tag holding a new handle.
    void new_handle_tag(int code);
    // n handles given out at once, for parts written by other writers: the first of them.
    std::uint64_t take_handles(std::uint64_t n)
    {
        const std::uint64_t first = _next_handle;
        _next_handle += n;
        return first;
    }
    // Tags another writer has written, as they are.
    void append_tags(const QByteArray& tags) { _text.append({tags.constData(), static_cast<std::size_t>(tags.size())}); }
    // The first handle not yet given out: the drawing's $HANDSEED.
    QString handseed() const { return handle_text(_next_handle); }

    // The tags written, led by front (which must fit into the front gap).
    QByteArray take_text(const QByteArray& front = {})
    {
        return _text.take({front.constData(), static_cast<std::size_t>(front.size())});
    }

private:
    // Upper-case hexadecimal written at the start of buf (at least HANDLE_ROOM characters).
    static constexpr int HANDLE_ROOM = 24;
    static std::string_view handle_chars(char* buf, std::uint64_t h);
    static QString handle_text(std::uint64_t h);
    void code(int code);
    TextBuffer _text;
    std::uint64_t _next_handle = 1;
};

}  // namespace velmora::dxf
