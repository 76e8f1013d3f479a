#include "gui/status_texts.h"

#include "common/number_text.h"
#include "common/texts.h"

namespace velmora {

QString dims_text(int w, int h, double mm_width)
{
    const double mm_h = w == 0 ? 0.0 : static_cast<double>(h) / w * mm_width;
    return QStringLiteral("📐  %1 × %2 px  →  %3 × %4 mm")
        .arg(w)
        .arg(h)
        .arg(fixed_qtext(mm_width, 1), fixed_qtext(mm_h, 1));
}

QString count_text(qsizetype n, double zoom_pct)
{
    return T("Kontury: {n}", {{"n", static_cast<long long>(n)}}) + QStringLiteral("  |  Zoom: ") +
           QString::number(round_half_even(zoom_pct)) + QStringLiteral("%");
}

}  // namespace velmora
