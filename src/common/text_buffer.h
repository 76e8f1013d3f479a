// A growing byte buffer for writers of large text files (millions of numbers): pieces are
// formatted straight into it, and its spare room is never filled in advance.
#pragma once

#include <QByteArray>

#include <string_view>

namespace velmora {

class TextBuffer {
public:
    // front_gap bytes are kept free before the text, for a part that is only known at the end but
    // belongs in front; see take.
    explicit TextBuffer(qsizetype expected_bytes = 0, qsizetype front_gap = 0);

    void append(std::string_view text);
    void append(char c) { *room(1) = c; ++_used; }
    void append_int(long long value);
    // Fixed notation, locale-independent, without a sign on a value that rounds to zero.
    void append_fixed(double value, int decimals);
    // The same number with trailing zeros and a bare point removed ("12.5", "3", "0").
    void append_fixed_trimmed(double value, int decimals);
    void line_break();

    // Room for n more bytes at the end; commit the bytes written there.
    char* room(qsizetype n);
    void commit(qsizetype n) { _used += n; }

    qsizetype size() const { return _used - _gap; }
    // The text, led by front (which must fit into the front gap); the buffer is empty afterwards.
    QByteArray take(std::string_view front = {});

private:
    QByteArray _buf;  // [0, _gap) kept free, then the text up to _used, then room not yet written
    qsizetype _gap = 0;
    qsizetype _used = 0;
};

}  // namespace velmora
