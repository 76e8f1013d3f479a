// The window's colours: the one place they are written. They are macros so that the style sheets
// that use them stay string literals, joined by the compiler ("background: " PAL_ACCENT ";").
#pragma once

#define PAL_ACCENT "#C8410A"         // buttons, checked states, focus, links
#define PAL_ACCENT_BRIGHT "#E85C1C"  // the word mark, the selected tab, the spinner, the update button
#define PAL_ACCENT_HOVER "#A83208"
#define PAL_ACCENT_DARK "#8B2A06"    // pressed
#define PAL_ACCENT_SOFT "#FDEAE0"    // secondary buttons, the version badge
#define PAL_ACCENT_BORDER "#F3C4AD"
#define PAL_INK "#1A1814"            // text
#define PAL_MUTED "#5A5650"          // captions, slider labels
#define PAL_STONE "#8A8680"
#define PAL_HINT "#8A857D"
#define PAL_FAINT "#A09B94"          // disabled text, check-box frames
#define PAL_BORDER "#D4CFC8"
#define PAL_RULE "#E3DFDA"
#define PAL_PAPER "#F5F2ED"          // window and canvas background
#define PAL_SHADE "#EEEBE4"          // status bar, disabled buttons
#define PAL_WHITE "#FFFFFF"
#define PAL_CAPTION "#1A3B2A"        // section captions of the tabs
#define PAL_SLIDER "#4A90D9"
#define PAL_SLIDER_EDGE "#2a70b9"
#define PAL_GROOVE "#B0A898"
#define PAL_GROOVE_OFF "#E4E0D9"
#define PAL_HANDLE_OFF "#C0BAB2"
#define PAL_ALERT "#B91C1C"          // the island warning
#define PAL_ALERT_SOFT "#FEE2E2"
#define PAL_ALERT_BORDER "#FCA5A5"
