// The small builders from which the window's controls are made.
#include "gui/controls.h"

#include "gui/no_wheel_widgets.h"
#include "gui/styles.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

QFrame* _vsep(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedWidth(1);
    line->setStyleSheet(style::top_separator());
    return line;
}

QPushButton* _top_btn(const QString& text, QWidget* parent, bool primary)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(style::top_button(primary));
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
    b->setStyleSheet(style::segment_button());
    return b;
}

std::pair<QScrollArea*, QVBoxLayout*> _make_tab(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(style::tab_scroll());
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("tabpage"));
    page->setStyleSheet(style::tab_page());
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
    l->setStyleSheet(style::side_label());
    return l;
}

QFrame* create_divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(style::divider());
    line->setFixedHeight(9);
    return line;
}

QPushButton* create_btn(const QString& text, const QString& color, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setStyleSheet(style::panel_button(color));
    return b;
}

void request_runs_from(QSlider* slider, const std::function<void()>& run)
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
    label->setStyleSheet(style::slider_label());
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
