/*
 * Formats the status bar's read-outs from a run's numbers. Pixel sizes are converted to
 * millimetres by one scale derived from the export width. The other read-outs are the union box of
 * the outlines, the outline count with the zoom, and a centre-line run's stroke widths.
 */
#include "gui/status_texts.h"

#include "common/number_text.h"
#include "common/texts.h"

namespace velmora {

QString dims_text(int w, int h, double mm_width, QSizeF design_px)
{
    // The scale comes from the width alone: 2000 × 1000 px at 300 mm gives 0.15 mm/px and a height
    // of 150 mm. A zero pixel width gives a scale of 0 rather than a division by zero.
    const double mm_per_px = w == 0 ? 0.0 : mm_width / w;
    const double mm_h = h * mm_per_px;
    QString text = QStringLiteral("📐  %1 × %2 px  →  %3 × %4 mm")
                       .arg(w)
                       .arg(h)
                       .arg(fixed_qtext(mm_width, 1), fixed_qtext(mm_h, 1));
    if (!design_px.isEmpty() && w > 0)
        text += T("  ·  motyw {w} × {h} mm",
                  {{"w", fixed_qtext(design_px.width() * mm_per_px, 1)}, {"h", fixed_qtext(design_px.height() * mm_per_px, 1)}});
    return text;
}

QRectF contours_box(const ContourList& contours)
{
    QRectF box;
    // The box starts as a null rectangle, which the first union replaces with that outline's box;
    // with no outlines the null box is returned.
    for (const Contour& c : contours) box |= c.boundingRect();
    return box;
}

QString count_text(qsizetype n, double zoom_pct)
{
    return T("Kontury: {n}", {{"n", static_cast<long long>(n)}}) + QStringLiteral("  |  Zoom: ") +
           QString::number(round_half_even(zoom_pct)) + QStringLiteral("%");
}

QString centerline_text(const CenterlineReport& report, double mm_per_px, double max_stroke_mm)
{
    // Each width is a pixel value times the scale, written with two decimals: 4 px at 0.1 mm/px
    // reads 0.40.
    const auto mm = [mm_per_px](double px) { return fixed_qtext(px * mm_per_px, 2); };
    QString text = T("Kreska: {median} mm ({min}–{max} mm)",
                     {{"median", mm(report.widths.median)}, {"min", mm(report.widths.min)}, {"max", mm(report.widths.max)}});
    if (report.wide_areas > 0)
        text += QStringLiteral("  ") + T("⚠  Obszary szersze niż {mm} mm bez linii środkowej: {n}",
                                         {{"mm", max_stroke_mm}, {"n", report.wide_areas}});
    return text;
}

}  // namespace velmora
