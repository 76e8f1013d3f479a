// Numbers as text, independent of the C locale (the program runs with the user's locale, where the
// decimal separator may be a comma; files and messages need a point).
#pragma once

#include <QString>

#include <string>

namespace velmora {

// Fixed notation with the given number of decimals, correctly rounded (ties to even, as printf).
std::string fixed_text(double value, int decimals);
QString fixed_qtext(double value, int decimals);

// Round half to even, as Python's round().
long long round_half_even(double value);

}  // namespace velmora
