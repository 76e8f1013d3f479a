// The small builders from which the window's controls are made, in the window's style.
#pragma once

#include <QString>

#include <functional>
#include <utility>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace velmora {

// A leading underscore marks the product's documented names; they stay public where another
// part of the window calls them.
// A one-pixel vertical separator of the top bar.
QFrame* _vsep(QWidget* parent);
// A top-bar button: primary (orange, may narrow to 78 px) or secondary (keeps its text's width).
QPushButton* _top_btn(const QString& text, QWidget* parent, bool primary = false);
// A checkable segment button of the bridge bar.
QPushButton* _seg_btn(const QString& text, const QString& tip, QWidget* parent);
// A scrolling tab page and the column its controls go into.
std::pair<QScrollArea*, QVBoxLayout*> _make_tab(QWidget* parent);
QLabel* create_side_label(const QString& text, QWidget* parent);
QFrame* create_divider(QWidget* parent);
QPushButton* create_btn(const QString& text, const QString& color, QWidget* parent);
// A labelled slider ("name: value" above it) added to layout; the label follows the value.
QSlider* create_slider(QVBoxLayout* layout, const QString& name, int min, int max, int value, QWidget* parent);
// The label that create_slider put directly above its slider.
QLabel* slider_label(QVBoxLayout* layout, QSlider* slider);
// Calls run on release after a drag, at once for any other change of the value.
void request_runs_from(QSlider* slider, const std::function<void()>& run);

}  // namespace velmora
