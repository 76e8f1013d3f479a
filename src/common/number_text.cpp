#include "common/number_text.h"

#include <charconv>
#include <cmath>

namespace velmora {

std::string fixed_text(double value, int decimals)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    // "-0.0" reads badly in a file or on screen.
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

QString fixed_qtext(double value, int decimals)
{
    return QString::fromStdString(fixed_text(value, decimals));
}

long long round_half_even(double value)
{
    return static_cast<long long>(std::nearbyint(value));
}

}  // namespace velmora
