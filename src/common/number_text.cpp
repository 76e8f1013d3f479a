/*
 * Writes doubles as text with std::to_chars, which ignores the C locale, so every result has a
 * point as its separator. fixed_chars does the work in the caller's buffer; the other fixed
 * writers build on it.
 */
#include "common/number_text.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>

namespace velmora {

std::string_view fixed_chars(char* buf, double value, int decimals)
{
    const auto r = std::to_chars(buf, buf + FIXED_TEXT_CAPACITY, value, std::chars_format::fixed, decimals);
    std::size_t n = static_cast<std::size_t>(r.ptr - buf);
    // "-0.0" reads badly in a file or on screen; the text stays at the start of buf.
    if (n > 1 && buf[0] == '-' && std::string_view(buf, n).find_first_not_of("-0.") == std::string_view::npos) {
        // n is decremented first, so the n-1 characters after the sign move one place left.
        std::memmove(buf, buf + 1, --n);
    }
    return {buf, n};
}

std::string_view fixed_chars_trimmed(char* buf, double value, int decimals)
{
    std::string_view s = fixed_chars(buf, value, decimals);
    // Only a text with a point is trimmed, so 100 with 0 decimals stays "100"; "12.500" becomes
    // "12.5" and "3.000" becomes "3".
    if (s.find('.') != std::string_view::npos) {
        while (s.back() == '0') s.remove_suffix(1);
        if (s.back() == '.') s.remove_suffix(1);
    }
    return s;
}

std::string fixed_text(double value, int decimals)
{
    char buf[FIXED_TEXT_CAPACITY];
    return std::string(fixed_chars(buf, value, decimals));
}

QString fixed_qtext(double value, int decimals)
{
    return QString::fromStdString(fixed_text(value, decimals));
}

long long round_half_even(double value)
{
    // nearbyint rounds in the current rounding mode, to nearest with ties to even by default: 2.5
    // gives 2, 3.5 gives 4.
    return static_cast<long long>(std::nearbyint(value));
}

QString shortest_real(double value)
{
    QString t = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The 'n' test leaves "nan" and "inf" as written; 500 becomes "500.0", while "1e+16" already
    // has an exponent.
    if (!t.contains(u'.') && !t.contains(u'e') && !t.contains(u'n')) t += QStringLiteral(".0");
    return t;
}

QString true_false(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace velmora
