/*
 * Builds the window's Qt style sheets from the palette macros and supplies the arrow images that
 * styled combo and spin boxes need. Most sheets are fixed strings assembled at compile time.
 * combo_qss and spin_qss add image rules that point at PNG files, which ensure_arrow_image draws
 * with arrow_png into a folder and reuses on later calls. When an image cannot be had, those two
 * functions return their sheet without the arrow rules rather than with an unfilled url. Each
 * function in the style namespace returns the sheet for one part of the window, and some of them
 * share the file-local button, caption and label constants.
 */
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

// The sheet is built by adjacent string-literal concatenation, so each PAL_ macro must expand to a
// string literal. The disabled rules follow the enabled ones and change only colours.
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

// Joins the two configuration strings with an underscore, lowercases that prefix, then adds the
// suffix for the direction: with "ABC" and "Xy" the down arrow is abc_xy_arrow.png.
QString arrow_file_name(Arrow arrow)
{
    return (QString::fromUtf8(config::VENDOR_KEY) + u'_' + QString::fromUtf8(config::PRODUCT_TAG)).toLower() +
           (arrow == Arrow::Up ? QStringLiteral("_arrow_up.png") : QStringLiteral("_arrow.png"));
}

namespace {

QByteArray arrow_png(Arrow arrow)
{
    // Draws a 20 × 12 px chevron on a transparent background: two antialiased 2.4 px strokes with
    // round caps, from (3, 3) down to (10, 9) and back up to (17, 3), a V pointing down.
    QImage img(20, 12, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is mirrored or saved.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(QLatin1String(PAL_MUTED)), 2.4);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(3, 3), QPointF(10, 9));
        p.drawLine(QPointF(10, 9), QPointF(17, 3));
    }
    // The up arrow is the same drawing flipped top to bottom.
    if (arrow == Arrow::Up) img = img.mirrored(false, true);
    QByteArray bytes;
    // The PNG is encoded into memory through a QBuffer, and the caller writes those bytes to the
    // file.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

}  // namespace

QString ensure_arrow_image(const QString& dir, Arrow arrow)
{
    const QString path = QDir(dir).filePath(arrow_file_name(arrow));
    // The POSIX calls below take the path in its native byte form.
    const QByteArray native = QFile::encodeName(path);
#ifdef Q_OS_UNIX
    // The temporary folder is shared with other users: reuse only a plain file of our own, and
    // create a new one exclusively, so that a planted link is neither followed nor trusted.
    struct stat st {};
    // lstat reports on a link itself rather than its target, so an existing link fails the
    // regular-file test and yields empty text. An existing entry is never overwritten.
    if (::lstat(native.constData(), &st) == 0) {
        return (S_ISREG(st.st_mode) && st.st_uid == ::getuid()) ? path : QString();
    }
    // O_EXCL with O_CREAT fails if anything has appeared at the path since the lstat, and
    // O_NOFOLLOW refuses a final link; either failure returns empty text.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return {};
    const QByteArray png = arrow_png(arrow);
    const bool ok = ::write(fd, png.constData(), static_cast<size_t>(png.size())) == png.size();
    ::close(fd);
    // A short write counts as failure, and the partly written file is removed, because a later
    // call would otherwise find a regular file of ours and reuse the truncated image.
    if (!ok) {
        ::unlink(native.constData());
        return {};
    }
    return path;
#else
    // On other systems an existing path is reused unless it is a symbolic link, and NewOnly makes
    // the open fail if the file exists by then.
    if (QFileInfo::exists(path)) return QFileInfo(path).isSymLink() ? QString() : path;
    QFile f(path);
    if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly)) return {};
    const QByteArray png = arrow_png(arrow);
    // As on Unix, a short write removes the file so that later calls do not reuse it.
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
    // This runs on every call; once the image exists, later calls only check it and reuse it.
    const QString arrow = ensure_arrow_image(QDir::tempPath());
    if (arrow.isEmpty()) {
        // Without an image, the down-arrow rule is cut from its selector through the next closing
        // brace, so no url with the placeholder remains in the sheet.
        const qsizetype start = qss.indexOf(QLatin1String("QComboBox::down-arrow"));
        const qsizetype end = qss.indexOf(u'}', start);
        qss.remove(start, end - start + 1);
        return qss;
    }
    // The url gets forward slashes whatever separator the platform's path uses.
    return qss.replace(QLatin1String("{arrow}"), QDir::fromNativeSeparators(arrow));
}

QString spin_qss(int vertical_padding)
{
    // The padding is filled in before the second part is appended: 3 gives "padding: 3px 6px".
    QString qss = QStringLiteral("QDoubleSpinBox { background: " PAL_PAPER "; color: " PAL_INK "; border: 1px solid " PAL_BORDER ";"
                                 " border-radius: 4px; padding: %1px 6px; font-weight: bold; }").arg(vertical_padding) +
                  QStringLiteral(
                                 "QDoubleSpinBox:focus { border: 1px solid " PAL_ACCENT "; }"
                                 "QDoubleSpinBox::up-button, QDoubleSpinBox::down-button { width: 16px; border: none;"
                                 " background: transparent; }"
                                 "QDoubleSpinBox::up-button:hover, QDoubleSpinBox::down-button:hover { background: " PAL_ACCENT_SOFT "; }");
    const QString up = ensure_arrow_image(QDir::tempPath(), Arrow::Up);
    const QString down = ensure_arrow_image(QDir::tempPath(), Arrow::Down);
    // Both images are needed: if either one is missing, both arrow rules are left out.
    if (up.isEmpty() || down.isEmpty()) return qss;
    return qss + QStringLiteral("QDoubleSpinBox::up-arrow { image: url(%1); width: 9px; height: 6px; }"
                                "QDoubleSpinBox::down-arrow { image: url(%2); width: 9px; height: 6px; }")
                     .arg(QDir::fromNativeSeparators(up), QDir::fromNativeSeparators(down));
}

namespace {
// Secondary buttons are pinned to 32 px by equal height, min-height and max-height. Their checked
// state looks like hover, so a checkable button shows its state in the accent colour.
const char* const SECONDARY_QSS =
    "QPushButton { height: 32px; min-height: 32px; max-height: 32px; background: " PAL_ACCENT_SOFT "; color: " PAL_INK ";"
    " font-weight: bold; font-size: 11px; padding: 0 12px; border-radius: 4px; border: 1px solid " PAL_BORDER "; }"
    "QPushButton:hover { background: " PAL_ACCENT "; color: " PAL_WHITE "; border: 1px solid " PAL_ACCENT "; }"
    "QPushButton:pressed { background: " PAL_ACCENT_DARK "; color: " PAL_WHITE "; }"
    "QPushButton:checked { background: " PAL_ACCENT "; color: " PAL_WHITE "; border: 1px solid " PAL_ACCENT "; }"
    "QPushButton:disabled { background: " PAL_SHADE "; color: " PAL_FAINT "; }";
// Primary buttons are 34 px tall, 2 px more than secondary ones, at least 78 px wide, and have no
// border.
const char* const PRIMARY_QSS =
    "QPushButton { min-height: 34px; max-height: 34px; min-width: 78px; background: " PAL_ACCENT "; color: " PAL_WHITE ";"
    " font-weight: bold; font-size: 12px; padding: 0 12px; border-radius: 4px; border: none; }"
    "QPushButton:hover { background: " PAL_ACCENT_HOVER "; }"
    "QPushButton:pressed { background: " PAL_ACCENT_DARK "; }"
    "QPushButton:disabled { background: " PAL_BORDER "; color: " PAL_STONE "; }";
// These are plain property lists without a selector, so they apply to the widget whose own sheet
// they are set on.
const char* const SLIDER_LABEL_QSS = "font-size: 10px; color: " PAL_MUTED "; margin-top: 8px; background: transparent;";
const char* const CAPTION_QSS = "font-size: 10px; font-weight: bold; color: " PAL_MUTED "; background: transparent;";
}  // namespace
namespace style {

QString main_window()
{
    return QStringLiteral("QMainWindow { background: " PAL_PAPER "; color: " PAL_INK "; }");
}

QString preview_canvas()
{
    return QStringLiteral("background-color: " PAL_PAPER ";");
}

QString status_bar()
{
    // The transparent text colour hides the text the status bar paints for its messages, which
    // StatusMessage shows instead. Item borders are removed, and labels inside the bar keep its
    // background.
    return QStringLiteral("QStatusBar { background: " PAL_SHADE "; color: transparent; font-size: 10px;"
           " border-top: 1px solid " PAL_BORDER "; }"
           "QStatusBar::item { border: none; }"
           "QStatusBar QLabel { background: transparent; }");
}

QString status_message()
{
    return QStringLiteral("QLabel { color: " PAL_MUTED "; font-size: 10px; background: transparent; }");
}

QString islands_label()
{
    return QStringLiteral("QLabel { font-size: 10px; font-weight: bold; color: " PAL_ALERT ";"
           " background: " PAL_ALERT_SOFT "; border: 1px solid " PAL_ALERT_BORDER "; border-radius: 4px;"
           " padding: 1px 8px; }");
}

QString update_button()
{
    return QStringLiteral("QPushButton { background: " PAL_ACCENT_BRIGHT "; color: " PAL_WHITE "; font-weight: bold;"
           " font-size: 10px; padding: 3px 10px; border-radius: 4px; border: none; }"
           "QPushButton:hover { background: " PAL_ACCENT "; }");
}

QString dims_label()
{
    return QStringLiteral("font-size: 10px; font-weight: bold; color: " PAL_INK "; padding: 0 6px;");
}

QString mode_label()
{
    return QStringLiteral("font-size: 10px; color: " PAL_MUTED "; padding: 0 8px;"
           " border-left: 1px solid " PAL_BORDER ";");
}

QString site_link()
{
    return QStringLiteral("QLabel { color: " PAL_MUTED "; font-size: 9pt; font-weight: 500; "
           "margin-right: 13px; background: transparent; }");
}

QString top_bar()
{
    return QStringLiteral("QFrame#topbar { background: " PAL_WHITE "; border-bottom: 1px solid " PAL_BORDER "; }"
           "QFrame#topbar QLabel { background: transparent; }");
}

QString word_mark(const char* color)
{
    // The colour is inserted as given, so it must be a valid style-sheet colour; the top bar
    // passes palette macros.
    return QStringLiteral("font-size: 16px; font-weight: 800; color: %1; background: transparent;")
           .arg(QLatin1String(color));
}

QString version_badge()
{
    return QStringLiteral("font-size: 10px; font-weight: bold; color: " PAL_ACCENT "; background: " PAL_ACCENT_SOFT ";"
           " border: 1px solid " PAL_ACCENT_BORDER "; border-radius: 4px; padding: 1px 6px;"
           " margin-left: 3px;");
}

QString top_caption()
{
    return QString::fromLatin1(CAPTION_QSS);
}

QString top_separator()
{
    return QStringLiteral("background: " PAL_RULE "; border: none;");
}

QString top_button(bool primary)
{
    // Returns one of the two file-local sheets: the 34 px primary one or the 32 px secondary one.
    return QString::fromLatin1(primary ? PRIMARY_QSS : SECONDARY_QSS);
}

QString unpadded_button()
{
    // This is meant to be appended after another sheet, where its later padding rule overrides
    // earlier ones for the same selector.
    return QStringLiteral("QPushButton { padding: 0; }");
}

QString bridge_bar()
{
    return QStringLiteral("QFrame#bridgebar { background: " PAL_WHITE "; border-bottom: 1px solid " PAL_BORDER "; }"
           "QFrame#bridgebar QLabel { background: transparent; font-size: 10px; font-weight: bold;"
           " color: " PAL_MUTED "; }");
}

QString segment_button()
{
    // Checked segments take the accent fill, so a checkable segment button shows its state without
    // an indicator.
    return QStringLiteral(
           "QPushButton { background: " PAL_PAPER "; color: " PAL_INK "; font-weight: bold; font-size: 11px; padding: 0 7px;"
           " border-radius: 4px; border: 1px solid " PAL_BORDER "; }"
           "QPushButton:hover { border: 1px solid " PAL_ACCENT "; }"
           "QPushButton:checked { background: " PAL_ACCENT "; color: " PAL_WHITE "; border: 1px solid " PAL_ACCENT "; }"
           "QPushButton:disabled { background: " PAL_SHADE "; color: " PAL_FAINT "; }");
}

QString islands_check()
{
    // The appended rule comes later with the same selector, so its top margin of 0 overrides the 4
    // px in CHECK_QSS.
    return QString::fromLatin1(CHECK_QSS) + QStringLiteral("QCheckBox { margin-top: 0; }");
}

QString bridge_apply_button()
{
    return QStringLiteral("QPushButton { background: " PAL_ACCENT "; color: " PAL_WHITE "; font-weight: bold;"
           " font-size: 11px; padding: 0 9px; border-radius: 4px; border: none; }"
           "QPushButton:hover { background: " PAL_ACCENT_HOVER "; }"
           "QPushButton:disabled { background: " PAL_SHADE "; color: " PAL_FAINT "; }");
}

QString left_panel()
{
    return QStringLiteral("QFrame#leftpanel { background: " PAL_WHITE "; border-right: 1px solid " PAL_BORDER "; }");
}

QString tabs()
{
    return QStringLiteral(
           "QTabWidget::pane { border: none; border-top: 1px solid " PAL_RULE "; background: " PAL_WHITE "; }"
           "QTabBar::tab { background: " PAL_WHITE "; color: " PAL_MUTED "; font-size: 11px; font-weight: bold; padding: 10px 0;"
           " min-width: 80px; border-bottom: 3px solid transparent; }"
           "QTabBar::tab:selected { color: " PAL_ACCENT "; border-bottom: 3px solid " PAL_ACCENT_BRIGHT "; }"
           "QTabBar::tab:hover:!selected { color: " PAL_INK "; background: " PAL_PAPER "; }");
}

QString tab_scroll()
{
    return QStringLiteral(
           "QScrollArea { border: none; background: " PAL_WHITE "; }"
           "QScrollBar:vertical { width: 6px; background: " PAL_PAPER "; }"
           "QScrollBar::handle:vertical { background: " PAL_HANDLE_OFF "; border-radius: 3px; }"
           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }");
}

QString tab_page()
{
    return QStringLiteral("QWidget#tabpage { background: " PAL_WHITE "; }");
}

QString side_label()
{
    return QStringLiteral("font-size: 10px; font-weight: bold; color: " PAL_CAPTION "; border: none;"
           " min-height: 14px;");
}

QString divider()
{
    return QStringLiteral("color: " PAL_BORDER "; background: " PAL_BORDER "; margin: 4px 0;");
}

QString panel_button(const QString& color)
{
    // The given colour becomes the background, and the disabled state only fades the text.
    return QStringLiteral("QPushButton { background: %1; color: " PAL_INK "; padding: 10px; font-weight: bold;"
           " border-radius: 4px; border: 1px solid " PAL_BORDER "; }"
           "QPushButton:disabled { color: " PAL_FAINT "; }")
           .arg(color);
}

QString slider_label()
{
    return QString::fromLatin1(SLIDER_LABEL_QSS);
}

QString epsilon_label(bool arcs)
{
    // The label is faint while arcs is true and muted otherwise.
    return QStringLiteral("font-size: 10px; margin-top: 8px; background: transparent; color: %1;")
           .arg(arcs ? QStringLiteral(PAL_FAINT) : QStringLiteral(PAL_MUTED));
}

QString chord_label()
{
    return QStringLiteral("font-size: 10px; color: " PAL_MUTED "; margin-top: 6px; background: transparent;");
}

QString path_hint()
{
    return QStringLiteral("font-size: 10px; color: " PAL_HINT "; padding-top: 4px; padding-left: 4px;");
}

QString zero_point()
{
    return QStringLiteral("font-size: 11px; color: " PAL_INK "; padding-top: 4px; padding-left: 4px;");
}

QString reset_defaults_button()
{
    return QStringLiteral(
           "QPushButton { background: transparent; color: " PAL_MUTED "; font-size: 11px; font-weight: bold; padding: 7px;"
           " border: 1px dashed " PAL_BORDER "; border-radius: 4px; }"
           "QPushButton:hover { color: " PAL_ACCENT "; border: 1px dashed " PAL_ACCENT "; background: " PAL_ACCENT_SOFT "; }");
}

}  // namespace style

}  // namespace velmora
