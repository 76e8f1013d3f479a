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

}  // namespace velmora
