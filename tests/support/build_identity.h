// The program's version and vendor as the build settings give them, for the tests that check texts
// carrying them: no test spells a version or a vendor's name, so that another build's settings
// leave every test meaningful.
#pragma once

#include "common/product.h"

#include <QString>
#include <QStringList>

namespace velmora::test {

inline QString my_version()
{
    return QString::fromUtf8(APP_VERSION);
}

// A version `steps` releases after ours: its last number raised ("1.8", 2 → "1.10").
inline QString newer_version(int steps = 1)
{
    QStringList parts = my_version().split(u'.');
    parts.last() = QString::number(parts.last().toInt() + steps);
    return parts.join(u'.');
}

// The product tag, as settings, folders, logs and dialog titles carry it.
inline QString product_tag()
{
    return QString::fromUtf8(config::PRODUCT_TAG);
}

// The user's data folder below APPDATA: vendor, then product tag.
inline QString vendor_and_product()
{
    return QString::fromUtf8(config::VENDOR_NAME) + u'/' + product_tag();
}

}  // namespace velmora::test
