/*
 * Builds the footer label that links to the configured site and opens that site in the system
 * browser. The label text is rich HTML whose link points at config::SITE_URL, but the label does
 * not open links itself, so clicks reach only its linkActivated signal. open_site_url is the one
 * route to the browser, and Velmora::_open_site simply forwards to it.
 */
#include "app/site_link.h"

#include "app/velmora.h"
#include "velmora_build_config.h"

#include <QDesktopServices>
#include <QLabel>
#include <QProcess>
#include <QUrl>

namespace velmora {

QLabel* make_site_link_label(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Both values are HTML-escaped because they are inserted into markup, where a quote or '<'
    // would otherwise break the anchor tag.
    const QString site = QString::fromUtf8(config::SITE_NAME).toHtmlEscaped();
    const QString url = QString::fromUtf8(config::SITE_URL).toHtmlEscaped();
    label->setText(QStringLiteral("Vantory · <a href=\"%1\" style=\"color:#C8410A; font-weight:bold; "
                                  "text-decoration:none;\">%2</a>")
                       .arg(url, site));
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setStyleSheet(QStringLiteral("QLabel { color: #5A5650; font-size: 9pt; font-weight: 500; "
                                        "margin-right: 13px; background: transparent; }"));
    return label;
}

void open_site_url()
{
    const QString url = QString::fromUtf8(config::SITE_URL);
#ifdef Q_OS_WIN
    // On Windows the URL goes to rundll32's FileProtocolHandler in a detached process. Other
    // platforms use QDesktopServices.
    QProcess::startDetached(QStringLiteral("rundll32"), {QStringLiteral("url.dll,FileProtocolHandler"), url});
#else
    QDesktopServices::openUrl(QUrl(url));
#endif
}

void Velmora::_open_site()
{
    open_site_url();
}

}  // namespace velmora
