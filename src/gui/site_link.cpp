/*
 * Builds the status-bar label with the vendor's name and a link to its site, and opens that site.
 * The label does not open the link itself; a click only emits QLabel's linkActivated signal, and
 * open_site_url is the routine for opening it.
 */
#include "gui/site_link.h"

#include "velmora_build_config.h"
#include "gui/palette.h"
#include "gui/styles.h"

#include <QDesktopServices>
#include <QLabel>
#include <QProcess>
#include <QUrl>

namespace velmora {

QLabel* make_site_link_label(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Escaped so that a configured name or URL holding < or & shows as text and cannot break the
    // markup.
    const QString site = QString::fromUtf8(config::SITE_NAME).toHtmlEscaped();
    const QString url = QString::fromUtf8(config::SITE_URL).toHtmlEscaped();
    // PAL_ACCENT is joined into the literal at compile time, so it must expand to a string
    // literal; arg fills %1 with the URL and %2 with the site name.
    label->setText(QString::fromUtf8(config::VENDOR_NAME).toHtmlEscaped() + QStringLiteral(" · <a href=\"%1\" style=\"color:" PAL_ACCENT "; font-weight:bold; "
                                  "text-decoration:none;\">%2</a>")
                       .arg(url, site));
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setStyleSheet(style::site_link());
    return label;
}

void open_site_url()
{
    const QString url = QString::fromUtf8(config::SITE_URL);
#ifdef Q_OS_WIN
    // Launched detached, so the browser keeps running after this returns.
    QProcess::startDetached(QStringLiteral("rundll32"), {QStringLiteral("url.dll,FileProtocolHandler"), url});
#else
    QDesktopServices::openUrl(QUrl(url));
#endif
}

}  // namespace velmora
