// The small builders from which the window's controls are made.
#include "app/no_wheel_widgets.h"
#include "app/styles.h"
#include "app/velmora.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {
// Matches the 32 px fixed height set in _top_btn; a checked secondary button looks like a hovered
// one.
const char* const SECONDARY_QSS =
    "QPushButton { height: 32px; min-height: 32px; max-height: 32px; background: #FDEAE0; color: #1A1814;"
    " font-weight: bold; font-size: 11px; padding: 0 12px; border-radius: 4px; border: 1px solid #D4CFC8; }"
    "QPushButton:hover { background: #C8410A; color: #FFFFFF; border: 1px solid #C8410A; }"
    "QPushButton:pressed { background: #8B2A06; color: #FFFFFF; }"
    "QPushButton:checked { background: #C8410A; color: #FFFFFF; border: 1px solid #C8410A; }"
    "QPushButton:disabled { background: #EEEBE4; color: #A09B94; }";
// Matches the 34 px fixed height and 78 px minimum width set in _top_btn.
const char* const PRIMARY_QSS =
    "QPushButton { min-height: 34px; max-height: 34px; min-width: 78px; background: #C8410A; color: #FFFFFF;"
    " font-weight: bold; font-size: 12px; padding: 0 12px; border-radius: 4px; border: none; }"
    "QPushButton:hover { background: #A83208; }"
    "QPushButton:pressed { background: #8B2A06; }"
    "QPushButton:disabled { background: #D4CFC8; color: #8A8680; }";
// The top margin sets each slider label apart from the slider above it.
const char* const SLIDER_LABEL_QSS = "font-size: 10px; color: #5A5650; margin-top: 8px; background: transparent;";
}  // namespace

// A 1 px vertical separator owned by the window.
QFrame* Velmora::_vsep()
{
    auto* line = new QFrame(this);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: #E3DFDA; border: none;"));
    return line;
}

// The height is fixed both in the style sheet and on the widget, 34 px for primary and 32 px for
// secondary buttons.
QPushButton* Velmora::_top_btn(const QString& text, bool primary)
{
    auto* b = new QPushButton(text, this);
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

// A checkable 30 px button with a tooltip; once checked, it keeps the accent colour until it is
// unchecked.
QPushButton* Velmora::_seg_btn(const QString& text, const QString& tip)
{
    auto* b = new QPushButton(text, this);
    b->setCheckable(true);
    b->setFixedHeight(30);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(tip);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: #F5F2ED; color: #1A1814; font-weight: bold; font-size: 11px; padding: 0 7px;"
        " border-radius: 4px; border: 1px solid #D4CFC8; }"
        "QPushButton:hover { border: 1px solid #C8410A; }"
        "QPushButton:checked { background: #C8410A; color: #FFFFFF; border: 1px solid #C8410A; }"
        "QPushButton:disabled { background: #EEEBE4; color: #A09B94; }"));
    return b;
}

// A tab page inside a scroll area: the page follows the area's width and never scrolls sideways,
// only vertically when its content is taller. Callers fill the returned layout.
std::pair<QScrollArea*, QVBoxLayout*> Velmora::_make_tab()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { border: none; background: #FFFFFF; }"
        "QScrollBar:vertical { width: 6px; background: #F5F2ED; }"
        "QScrollBar::handle:vertical { background: #C0BAB2; border-radius: 3px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("tabpage"));
    // The background is keyed to the object name, so it does not cascade into the page's child
    // widgets.
    page->setStyleSheet(QStringLiteral("QWidget#tabpage { background: #FFFFFF; }"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(2);
    // The scroll area takes the page, whose margins and spacing were set above, as its content.
    scroll->setWidget(page);
    return {scroll, layout};
}

QLabel* Velmora::create_side_label(const QString& text)
{
    auto* l = new QLabel(text, this);
    l->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: bold; color: #1A3B2A; border: none;"));
    return l;
}

// A horizontal rule whose 9 px fixed height includes the 4 px margins above and below it.
QFrame* Velmora::create_divider()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #D4CFC8; background: #D4CFC8; margin: 4px 0;"));
    line->setFixedHeight(9);
    return line;
}

// The background colour is given by the caller; only the disabled state changes the text colour.
QPushButton* Velmora::create_btn(const QString& text, const QString& color)
{
    auto* b = new QPushButton(text, this);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #1A1814; padding: 10px; font-weight: bold;"
                                    " border-radius: 4px; border: 1px solid #D4CFC8; }"
                                    "QPushButton:disabled { color: #A09B94; }")
                         .arg(color));
    return b;
}

// A keyboard or click change requests a run at once. During a drag valueChanged is ignored and
// only the release requests it, so a drag starts one run instead of one per step. A release
// without any change still requests a run.
void Velmora::_request_runs_from(QSlider* slider)
{
    connect(slider, &QSlider::sliderReleased, this, [this] { _process_with_cursor(false); });
    connect(slider, &QSlider::valueChanged, this, [this, slider](int) {
        // While the handle is dragged only the label follows; the release requests the run.
        if (!slider->isSliderDown()) _process_with_cursor(false);
    });
}

QSlider* Velmora::create_slider(QVBoxLayout* layout, const QString& name, int min, int max, int value)
{
    // The label starts as "name: value", for example "Jasność: 50".
    auto* label = new QLabel(QStringLiteral("%1: %2").arg(name).arg(value), this);
    label->setStyleSheet(QString::fromLatin1(SLIDER_LABEL_QSS));
    // A long label must not widen the page past the panel: it wraps instead.
    label->setWordWrap(true);
    auto* slider = new NoWheelSlider(Qt::Horizontal, this);
    slider->setStyleSheet(QString::fromLatin1(SLIDER_QSS));
    slider->setRange(min, max);
    slider->setValue(value);
    // Tied to the label as the context object, so the connection ends when the label is destroyed.
    connect(slider, &QSlider::valueChanged, label, [label, name](int v) { label->setText(QStringLiteral("%1: %2").arg(name).arg(v)); });
    _request_runs_from(slider);
    layout->addWidget(label);
    layout->addWidget(slider);
    return slider;
}

}  // namespace velmora
