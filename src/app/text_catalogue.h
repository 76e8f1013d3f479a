// The English catalogue: every Polish text the interface shows, with its English form.
// Keys are exact (emoji, runs of blanks, line breaks, typographic quotes); a key and its value
// carry the same {placeholders}. Texts shown as is in both languages have no entry.
// Included by texts.cpp only.
#pragma once

#include "app/texts.h"

namespace velmora {

inline constexpr TextPair EN_TEXT_PAIRS[] = {
    // Language selector (Output tab).
    {"JĘZYK / LANGUAGE", "LANGUAGE / JĘZYK"},
};

}  // namespace velmora
