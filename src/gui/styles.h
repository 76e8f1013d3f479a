// The program's palette and shared style sheets.
#pragma once

#include <QString>

namespace velmora {

extern const char* const SLIDER_QSS;
extern const char* const CHECK_QSS;
extern const char* const RADIO_QSS;
// Contains the placeholder {arrow} for the down-arrow image path.
extern const char* const COMBO_QSS;

enum class Arrow { Down, Up };

// "vantory_zevo_arrow.png" ("…_arrow_up.png" pointing up): named after the product, so that two
// programs never share it.
QString arrow_file_name(Arrow arrow = Arrow::Down);

// COMBO_QSS with its arrow image, drawn into the temporary folder on first use and reused after;
// without the arrow rule when the image cannot be had.
QString combo_qss();
// The arrow image in `dir`: an existing regular file of ours is reused; otherwise it is created
// exclusively, never through a link someone else placed there. Empty text on failure.
QString ensure_arrow_image(const QString& dir, Arrow arrow = Arrow::Down);

// The width box's style: the window's colours, with its step buttons showing their arrows (a
// styled spin box draws none of its own); without the arrow rules when the images cannot be had.
// vertical_padding: the top bar's width box has 3 px, the bridge bar's 2 px.
QString spin_qss(int vertical_padding = 3);

// The style sheet of each styled part of the window, written in the palette's colours.
namespace style {

// The main window: paper behind everything.
QString main_window();
// The preview canvas.
QString preview_canvas();
// The status bar; its own drawing of messages made invisible.
QString status_bar();
// The status bar's message label.
QString status_message();
// The island warning badge in the status bar.
QString islands_label();
// The "new version" button in the status bar.
QString update_button();
// The status bar's size read-out.
QString dims_label();
// The status bar's path-mode read-out, a rule on its left.
QString mode_label();
// The vendor's link at the end of the status bar.
QString site_link();
// The top bar.
QString top_bar();
// One part of the word mark, in one of the palette colours.
QString word_mark(const char* color);
// The version badge after the word mark.
QString version_badge();
// The small captions of the top bar (PRESET, width).
QString top_caption();
// The one-pixel separator between groups of the top bar.
QString top_separator();
// A top-bar button: primary (orange) or secondary.
QString top_button(bool primary);
// Appended to a top-bar button's sheet: an icon button without padding.
QString unpadded_button();
// The bridge bar.
QString bridge_bar();
// A segment button of the bridge bar.
QString segment_button();
// The bridge bar's island check box: CHECK_QSS without its top margin.
QString islands_check();
// The bridge bar's recompute button.
QString bridge_apply_button();
// The settings panel, a rule on its right.
QString left_panel();
// The settings panel's tabs.
QString tabs();
// The scrolling area of a tab.
QString tab_scroll();
// The page inside it.
QString tab_page();
// A section caption of a tab.
QString side_label();
// A horizontal rule between sections.
QString divider();
// A wide action button of a tab, in the given background colour.
QString panel_button(const QString& color);
// The "name: value" label above a slider.
QString slider_label();
// The simplification slider's label: faint while arcs make it unused.
QString epsilon_label(bool arcs);
// The chord tolerance's caption.
QString chord_label();
// The hint under the path mode choice.
QString path_hint();
// The zero point text.
QString zero_point();
// The dashed "restore defaults" button under the tabs.
QString reset_defaults_button();

}  // namespace style

}  // namespace velmora
