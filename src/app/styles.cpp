/*
 * Holds the style sheets for the settings controls: sliders, check boxes, radio buttons and combo
 * boxes. The combo box arrow is not a resource. It is drawn at run time into an in-memory PNG,
 * written once into the temporary folder and put into COMBO_QSS in place of the {arrow}
 * placeholder. When that file cannot be provided, combo_qss drops the whole down-arrow rule, so
 * the combo keeps its default arrow instead of pointing at a missing image.
 */
#include "app/styles.h"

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
    "QSlider::groove:horizontal { height: 5px; background: #B0A898; border-radius: 2px; }"
    "QSlider::sub-page:horizontal { background: #4A90D9; border-radius: 2px; }"
    "QSlider::add-page:horizontal { background: #B0A898; border-radius: 2px; }"
    "QSlider::handle:horizontal { width: 14px; height: 14px; margin: -5px 0; border-radius: 7px;"
    " background: #4A90D9; border: 1px solid #2a70b9; }"
    "QSlider::sub-page:horizontal:disabled { background: #D4CFC8; }"
    "QSlider::add-page:horizontal:disabled { background: #E4E0D9; }"
    "QSlider::groove:horizontal:disabled { background: #E4E0D9; }"
    "QSlider::handle:horizontal:disabled { background: #C0BAB2; border: 1px solid #A09B94; }";

const char* const CHECK_QSS =
    "QCheckBox { font-size: 11px; padding-left: 4px; spacing: 6px; margin-top: 4px; color: #1A1814; }"
    "QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid #A09B94; border-radius: 3px;"
    " background: #FFFFFF; }"
    "QCheckBox::indicator:checked { background: #C8410A; border: 2px solid #C8410A; image: none; }"
    "QCheckBox::indicator:hover { border: 2px solid #C8410A; }";

const char* const RADIO_QSS =
    "QRadioButton { font-size: 11px; padding-left: 4px; spacing: 6px; color: #1A1814; }"
    "QRadioButton::indicator { width: 14px; height: 14px; border: 2px solid #A09B94; border-radius: 9px;"
    " background: #FFFFFF; }"
    "QRadioButton::indicator:checked { background: #C8410A; border: 2px solid #C8410A; image: none; }"
    "QRadioButton::indicator:hover { border: 2px solid #C8410A; }";

const char* const COMBO_QSS =
    "QComboBox { background: #F5F2ED; color: #1A1814; border: 1px solid #D4CFC8; border-radius: 4px;"
    " padding: 4px 8px; font-weight: bold; }"
    "QComboBox:focus { border: 1px solid #C8410A; }"
    "QComboBox::drop-down { width: 22px; border: none; }"
    "QComboBox::down-arrow { image: url({arrow}); width: 10px; height: 6px; }"
    "QComboBox QAbstractItemView { background: #FFFFFF; border: 1px solid #D4CFC8;"
    " selection-background-color: #C8410A; selection-color: #FFFFFF; outline: none; }";

namespace {

// Draws a 20×12 chevron in two strokes, (3,3)→(10,9)→(17,3), with a 2.4 px round-capped pen. The
// image is encoded as PNG into a byte array, without touching any file.
QByteArray arrow_png()
{
    QImage img(20, 12, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(0x5A, 0x56, 0x50), 2.4);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(3, 3), QPointF(10, 9));
        p.drawLine(QPointF(10, 9), QPointF(17, 3));
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

}  // namespace

// Returns the path of the arrow file, or an empty string whenever the file cannot be reused or
// created; combo_qss treats empty as "no arrow".
QString ensure_arrow_image(const QString& dir)
{
    const QString path = QDir(dir).filePath(QString::fromLatin1(ARROW_FILE_NAME));
    const QByteArray native = QFile::encodeName(path);
#ifdef Q_OS_UNIX
    // The temporary folder is shared with other users: reuse only a plain file of our own, and
    // create a new one exclusively, so that a planted link is neither followed nor trusted.
    struct stat st {};
    // An entry that already exists is never rewritten: it is reused only when it is a regular file
    // owned by the current user, and anything else gives an empty result.
    if (::lstat(native.constData(), &st) == 0) {
        return (S_ISREG(st.st_mode) && st.st_uid == ::getuid()) ? path : QString();
    }
    // O_EXCL makes the create fail if the name appeared between the lstat and this call; the file
    // gets mode 0644.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return {};
    const QByteArray png = arrow_png();
    // A short write counts as a failure, and the partial file is unlinked so that a later call
    // does not find and reuse it.
    const bool ok = ::write(fd, png.constData(), static_cast<size_t>(png.size())) == png.size();
    ::close(fd);
    if (!ok) {
        ::unlink(native.constData());
        return {};
    }
    return path;
#else
    // On other platforms an existing entry is reused unless it is a symbolic link, and NewOnly
    // makes the open fail if the file already exists.
    if (QFileInfo::exists(path)) return QFileInfo(path).isSymLink() ? QString() : path;
    QFile f(path);
    if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly)) return {};
    const QByteArray png = arrow_png();
    if (f.write(png) != png.size()) {
        f.remove();
        return {};
    }
    return path;
#endif
}

// Calls ensure_arrow_image on every call, so it reuses the file after the first call and recreates
// it if it was removed.
QString combo_qss()
{
    QString qss = QString::fromUtf8(COMBO_QSS);
    const QString arrow = ensure_arrow_image(QDir::tempPath());
    if (arrow.isEmpty()) {
        // Cuts from the start of the "QComboBox::down-arrow" selector through its closing brace,
        // inclusive: with the selector at 300 and its '}' at 360, remove(300, 61) takes out
        // exactly that rule.
        const qsizetype start = qss.indexOf(QLatin1String("QComboBox::down-arrow"));
        const qsizetype end = qss.indexOf(u'}', start);
        qss.remove(start, end - start + 1);
        return qss;
    }
    // The path is given '/' separators because the style-sheet url() expects them, also on
    // Windows.
    return qss.replace(QLatin1String("{arrow}"), QDir::fromNativeSeparators(arrow));
}

}  // namespace velmora
