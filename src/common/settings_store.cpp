/*
 * Opens the program's settings store and turns stored values into booleans, since the native store
 * may give a switch back as text rather than a bool.
 */
#include "common/settings_store.h"

namespace velmora {

std::unique_ptr<QSettings> open_settings(QObject* parent)
{
    return std::make_unique<QSettings>(QString::fromLatin1(SETTINGS_ORG), QString::fromLatin1(SETTINGS_APP), parent);
}

bool variant_truth(const QVariant& value)
{
    // An invalid or null value is false whatever its type.
    if (!value.isValid() || value.isNull()) return false;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::QString: return !value.toString().isEmpty();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: return !value.toList().isEmpty();
    case QMetaType::QVariantMap: return !value.toMap().isEmpty();
    case QMetaType::QByteArray: return !value.toByteArray().isEmpty();
    default: break;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    // Types not listed are read as numbers: true unless zero, and true also when the value cannot
    // be read as a number.
    return ok ? d != 0.0 : true;
}

bool setting_bool(const QSettings& settings, const QString& key, bool fallback)
{
    const QVariant v = settings.value(key, fallback);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        // Example: " True " and "YES" give true; "on", "0" and "no" give false.
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes");
    }
    return variant_truth(v);
}

}  // namespace velmora
