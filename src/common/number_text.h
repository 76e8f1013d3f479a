// Numbers as text, independent of the C locale (the program runs with the user's locale, where the
// decimal separator may be a comma; files and messages need a point).
#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Fixed notation with the given number of decimals, correctly rounded (ties to even, as printf).
std::string fixed_text(double value, int decimals);
// The same text written at the start of buf, which holds at least FIXED_TEXT_CAPACITY characters;
// for writers of millions of numbers.
inline constexpr std::size_t FIXED_TEXT_CAPACITY = 400;
std::string_view fixed_chars(char* buf, double value, int decimals);
// Fixed notation without trailing zeros or a bare point ("12.5", "3", "0"), written the same way.
std::string_view fixed_chars_trimmed(char* buf, double value, int decimals);
QString fixed_qtext(double value, int decimals);

// The shortest text that reads back as the same double, always with a fraction or an exponent:
// 500.0, 123.45, 1e+16 (what JSON writers commonly give).
QString shortest_real(double value);

// "True" or "False", as reports and crumbs write a switch.
QString true_false(bool value);

// Round half to even, as Python's round().
long long round_half_even(double value);

}  // namespace velmora
