// Polish nouns after a number take one of three forms: 1 plik; 2–4, 22–24, 32–34 … pliki (not
// 12–14); 0, 5–21, 25–31 … plików.
#pragma once

namespace velmora {

enum class PolishPluralForm { One, Few, Many };

constexpr PolishPluralForm polish_plural_form(long long n)
{
    if (n == 1) return PolishPluralForm::One;
    const long long d = n % 10, h = n % 100;
    if (d >= 2 && d <= 4 && !(h >= 12 && h <= 14)) return PolishPluralForm::Few;
    return PolishPluralForm::Many;
}

}  // namespace velmora
