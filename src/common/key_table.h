// An enum's values beside the keys that files, options and the settings store spell them with:
// the enum inside the program, the key only where it is read or written.
#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace velmora {

template <class E>
struct KeyedValue {
    E value;
    const char* key;
};

// The key of a value; empty for a value the table does not hold.
template <class E, std::size_t N>
QString key_of(const std::array<KeyedValue<E>, N>& table, E value)
{
    for (const KeyedValue<E>& row : table)
        if (row.value == value) return QString::fromLatin1(row.key);
    return {};
}

// The value of a key, exactly as written (case counts); nothing for any other text.
template <class E, std::size_t N>
std::optional<E> value_of_key(const std::array<KeyedValue<E>, N>& table, const QString& key)
{
    for (const KeyedValue<E>& row : table)
        if (key == QLatin1String(row.key)) return row.value;
    return std::nullopt;
}

}  // namespace velmora
