/*
 * Builds the program's names and its user data folder from the build configuration's constants.
 */
#include "common/product.h"

#include <QDir>

namespace velmora {

QString product_line()
{
    return tagged(QStringLiteral(" ") + QString::fromUtf8(APP_VERSION) + QStringLiteral(" (FULL)"));
}

QString app_user_model_id()
{
    return QString::fromUtf8(config::VENDOR_KEY) + u'.' + QString::fromUtf8(config::PRODUCT_TAG);
}

QString user_data_dir()
{
    QString base = qEnvironmentVariable("APPDATA");
    // cleanPath gives forward slashes and drops doubled separators, so an APPDATA ending in a
    // separator names the same folder.
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(QDir(base).filePath(QString::fromUtf8(config::VENDOR_NAME) + u'/' +
                                               QString::fromUtf8(config::PRODUCT_TAG)));
}

QString tagged(const QString& suffix)
{
    return QString::fromUtf8(config::PRODUCT_TAG) + suffix;
}

}  // namespace velmora
