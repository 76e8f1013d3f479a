#include "gui/styles.h"

#include "velmora_build_config.h"
#include "gui/palette.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmora {

const char* const SLIDER_QSS =
    "QSlider::groove:horizontal { height: 5px; background: " PAL_GROOVE "; border-radius: 2px; }"
    "QSlider::sub-page:horizontal { background: " PAL_SLIDER "; border-radius: 2px; }"
    "QSlider::add-page:horizontal { background: " PAL_GROOVE "; border-radius: 2px; }"
    "QSlider::handle:horizontal { width: 14px; height: 14px; margin: -5px 0; border-radius: 7px;"
    " background: " PAL_SLIDER "; border: 1px solid " PAL_SLIDER_EDGE "; }"
    "QSlider::sub-page:horizontal:disabled { background: " PAL_BORDER "; }"
    "QSlider::add-page:horizontal:disabled { background: " PAL_GROOVE_OFF "; }"
    "QSlider::groove:horizontal:disabled { background: " PAL_GROOVE_OFF "; }"
    "QSlider::handle:horizontal:disabled { background: " PAL_HANDLE_OFF "; border: 1px solid " PAL_FAINT "; }";

const char* const CHECK_QSS =
    "QCheckBox { font-size: 11px; padding-left: 4px; spacing: 6px; margin-top: 4px; color: " PAL_INK "; }"
    "QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid " PAL_FAINT "; border-radius: 3px;"
    " background: " PAL_WHITE "; }"
    "QCheckBox::indicator:checked { background: " PAL_ACCENT "; border: 2px solid " PAL_ACCENT "; image: none; }"
    "QCheckBox::indicator:hover { border: 2px solid " PAL_ACCENT "; }";

const char* const RADIO_QSS =
    "QRadioButton { font-size: 11px; padding-left: 4px; spacing: 6px; color: " PAL_INK "; }"
    "QRadioButton::indicator { width: 14px; height: 14px; border: 2px solid " PAL_FAINT "; border-radius: 9px;"
    " background: " PAL_WHITE "; }"
    "QRadioButton::indicator:checked { background: " PAL_ACCENT "; border: 2px solid " PAL_ACCENT "; image: none; }"
    "QRadioButton::indicator:hover { border: 2px solid " PAL_ACCENT "; }";

const char* const COMBO_QSS =
    "QComboBox { background: " PAL_PAPER "; color: " PAL_INK "; border: 1px solid " PAL_BORDER "; border-radius: 4px;"
    " padding: 4px 8px; font-weight: bold; }"
    "QComboBox:focus { border: 1px solid " PAL_ACCENT "; }"
    "QComboBox::drop-down { width: 22px; border: none; }"
    "QComboBox::down-arrow { image: url({arrow}); width: 10px; height: 6px; }"
    "QComboBox QAbstractItemView { background: " PAL_WHITE "; border: 1px solid " PAL_BORDER ";"
    " selection-background-color: " PAL_ACCENT "; selection-color: " PAL_WHITE "; outline: none; }";

QString arrow_file_name(Arrow arrow)
{
    return (QString::fromUtf8(config::VENDOR_KEY) + u'_' + QString::fromUtf8(config::PRODUCT_TAG)).toLower() +
           (arrow == Arrow::Up ? QStringLiteral("_arrow_up.png") : QStringLiteral("_arrow.png"));
}

namespace {

QByteArray arrow_png(Arrow arrow)
{
    QImage img(20, 12, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(QLatin1String(PAL_MUTED)), 2.4);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(3, 3), QPointF(10, 9));
        p.drawLine(QPointF(10, 9), QPointF(17, 3));
    }
    if (arrow == Arrow::Up) img = img.mirrored(false, true);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

}  // namespace

QString ensure_arrow_image(const QString& dir, Arrow arrow)
{
    const QString path = QDir(dir).filePath(arrow_file_name(arrow));
    const QByteArray native = QFile::encodeName(path);
#ifdef Q_OS_UNIX
    // The temporary folder is shared with other users: reuse only a plain file of our own, and
    // create a new one exclusively, so that a planted link is neither followed nor trusted.
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        return (S_ISREG(st.st_mode) && st.st_uid == ::getuid()) ? path : QString();
    }
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return {};
    const QByteArray png = arrow_png(arrow);
    const bool ok = ::write(fd, png.constData(), static_cast<size_t>(png.size())) == png.size();
    ::close(fd);
    if (!ok) {
        ::unlink(native.constData());
        return {};
    }
    return path;
#else
    if (QFileInfo::exists(path)) return QFileInfo(path).isSymLink() ? QString() : path;
    QFile f(path);
    if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly)) return {};
    const QByteArray png = arrow_png(arrow);
    if (f.write(png) != png.size()) {
        f.remove();
        return {};
    }
    return path;
#endif
}

QString combo_qss()
{
    QString qss = QString::fromUtf8(COMBO_QSS);
    const QString arrow = ensure_arrow_image(QDir::tempPath());
    if (arrow.isEmpty()) {
        const qsizetype start = qss.indexOf(QLatin1String("QComboBox::down-arrow"));
        const qsizetype end = qss.indexOf(u'}', start);
        qss.remove(start, end - start + 1);
        return qss;
    }
    return qss.replace(QLatin1String("{arrow}"), QDir::fromNativeSeparators(arrow));
}

QString spin_qss(int vertical_padding)
{
    QString qss = QStringLiteral("QDoubleSpinBox { background: " PAL_PAPER "; color: " PAL_INK "; border: 1px solid " PAL_BORDER ";"
                                 " border-radius: 4px; padding: %1px 6px; font-weight: bold; }").arg(vertical_padding) +
                  QStringLiteral(
                                 "QDoubleSpinBox:focus { border: 1px solid " PAL_ACCENT "; }"
                                 "QDoubleSpinBox::up-button, QDoubleSpinBox::down-button { width: 16px; border: none;"
                                 " background: transparent; }"
                                 "QDoubleSpinBox::up-button:hover, QDoubleSpinBox::down-button:hover { background: " PAL_ACCENT_SOFT "; }");
    const QString up = ensure_arrow_image(QDir::tempPath(), Arrow::Up);
    const QString down = ensure_arrow_image(QDir::tempPath(), Arrow::Down);
    if (up.isEmpty() || down.isEmpty()) return qss;
    return qss + QStringLiteral("QDoubleSpinBox::up-arrow { image: url(%1); width: 9px; height: 6px; }"
                                "QDoubleSpinBox::down-arrow { image: url(%2); width: 9px; height: 6px; }")
                     .arg(QDir::fromNativeSeparators(up), QDir::fromNativeSeparators(down));
}

}  // namespace velmora
