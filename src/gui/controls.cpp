// The small builders from which the window's controls are made.
#include "gui/controls.h"

#include "gui/no_wheel_widgets.h"
#include "gui/styles.h"
#include "gui/palette.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {
const char* const SECONDARY_QSS =
    "QPushButton { height: 32px; min-height: 32px; max-height: 32px; background: " PAL_ACCENT_SOFT "; color: " PAL_INK ";"
    " font-weight: bold; font-size: 11px; padding: 0 12px; border-radius: 4px; border: 1px solid " PAL_BORDER "; }"
    "QPushButton:hover { background: " PAL_ACCENT "; color: " PAL_WHITE "; border: 1px solid " PAL_ACCENT "; }"
    "QPushButton:pressed { background: " PAL_ACCENT_DARK "; color: " PAL_WHITE "; }"
    "QPushButton:checked { background: " PAL_ACCENT "; color: " PAL_WHITE "; border: 1px solid " PAL_ACCENT "; }"
    "QPushButton:disabled { background: " PAL_SHADE "; color: " PAL_FAINT "; }";
const char* const PRIMARY_QSS =
    "QPushButton { min-height: 34px; max-height: 34px; min-width: 78px; background: " PAL_ACCENT "; color: " PAL_WHITE ";"
    " font-weight: bold; font-size: 12px; padding: 0 12px; border-radius: 4px; border: none; }"
    "QPushButton:hover { background: " PAL_ACCENT_HOVER "; }"
    "QPushButton:pressed { background: " PAL_ACCENT_DARK "; }"
    "QPushButton:disabled { background: " PAL_BORDER "; color: " PAL_STONE "; }";
const char* const SLIDER_LABEL_QSS = "font-size: 10px; color: " PAL_MUTED "; margin-top: 8px; background: transparent;";
}  // namespace

QFrame* _vsep(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: " PAL_RULE "; border: none;"));
    return line;
}

QPushButton* _top_btn(const QString& text, QWidget* parent, bool primary)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QString::fromLatin1(primary ? PRIMARY_QSS : SECONDARY_QSS));
    b->setFixedHeight(primary ? 34 : 32);
    // Primary buttons may narrow down to their minimum of 78 px when the bar is full; secondary
    // ones keep their text's width.
    if (primary) {
        b->setMinimumWidth(78);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    } else {
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    return b;
}

QPushButton* _seg_btn(const QString& text, const QString& tip, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCheckable(true);
    b->setFixedHeight(30);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(tip);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: " PAL_PAPER "; color: " PAL_INK "; font-weight: bold; font-size: 11px; padding: 0 7px;"
        " border-radius: 4px; border: 1px solid " PAL_BORDER "; }"
        "QPushButton:hover { border: 1px solid " PAL_ACCENT "; }"
        "QPushButton:checked { background: " PAL_ACCENT "; color: " PAL_WHITE "; border: 1px solid " PAL_ACCENT "; }"
        "QPushButton:disabled { background: " PAL_SHADE "; color: " PAL_FAINT "; }"));
    return b;
}

std::pair<QScrollArea*, QVBoxLayout*> _make_tab(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { border: none; background: " PAL_WHITE "; }"
        "QScrollBar:vertical { width: 6px; background: " PAL_PAPER "; }"
        "QScrollBar::handle:vertical { background: " PAL_HANDLE_OFF "; border-radius: 3px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("tabpage"));
    page->setStyleSheet(QStringLiteral("QWidget#tabpage { background: " PAL_WHITE "; }"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(2);
    scroll->setWidget(page);
    return {scroll, layout};
}

QLabel* create_side_label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // At 10 px the accents above capitals (Ś, Ż) stand a pixel above the font's ascent: the
    // font's own line height would cut them off.
    l->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: bold; color: " PAL_CAPTION "; border: none;"
                                    " min-height: 14px;"));
    return l;
}

QFrame* create_divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: " PAL_BORDER "; background: " PAL_BORDER "; margin: 4px 0;"));
    line->setFixedHeight(9);
    return line;
}

QPushButton* create_btn(const QString& text, const QString& color, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: " PAL_INK "; padding: 10px; font-weight: bold;"
                                    " border-radius: 4px; border: 1px solid " PAL_BORDER "; }"
                                    "QPushButton:disabled { color: " PAL_FAINT "; }")
                         .arg(color));
    return b;
}

void _request_runs_from(QSlider* slider, const std::function<void()>& run)
{
    QObject::connect(slider, &QSlider::sliderReleased, slider, run);
    QObject::connect(slider, &QSlider::valueChanged, slider, [run, slider](int) {
        // While the handle is dragged only the label follows; the release requests the run.
        if (!slider->isSliderDown()) run();
    });
}

QSlider* create_slider(QVBoxLayout* layout, const QString& name, int min, int max, int value, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("%1: %2").arg(name).arg(value), parent);
    label->setStyleSheet(QString::fromLatin1(SLIDER_LABEL_QSS));
    // A long label must not widen the page past the panel: it wraps instead.
    label->setWordWrap(true);
    auto* slider = new NoWheelSlider(Qt::Horizontal, parent);
    slider->setStyleSheet(QString::fromLatin1(SLIDER_QSS));
    slider->setRange(min, max);
    slider->setValue(value);
    QObject::connect(slider, &QSlider::valueChanged, label,
                     [label, name](int v) { label->setText(QStringLiteral("%1: %2").arg(name).arg(v)); });
    layout->addWidget(label);
    layout->addWidget(slider);
    return slider;
}

QLabel* slider_label(QVBoxLayout* layout, QSlider* slider)
{
    return qobject_cast<QLabel*>(layout->itemAt(layout->indexOf(slider) - 1)->widget());
}

}  // namespace velmora
