/*
 * Keeps the imported picture, the working picture made from it by crops and noise passes, and the
 * strokes, which are stored in full-picture pixels so they stay put across crops. The offset and
 * the list of denoised rectangles together make the PictureCut, which cut_picture and apply_cut
 * replay on a reopened job. Every change to the strokes bumps _version, and unexported_strokes
 * compares that with the version last exported. run_params maps the strokes back into
 * working-picture pixels at the export scale.
 */
#include "session/working_session.h"

#include "import/working_picture.h"

namespace velmora {

RunParams run_params(const RasterParams& settings, const RunChoices& choices, const std::vector<EditStroke>& strokes,
                     QPoint offset, int picture_width)
{
    RunParams p;
    // Assigning through the base reference copies only the RasterParams part, leaving the run-only
    // fields to the lines below.
    static_cast<RasterParams&>(p) = settings;
    p.mm_width = choices.mm_width;
    p.hide_bg = choices.hide_bg;
    p.material_white = choices.material_white;
    p.find_islands = choices.find_islands;
    p.preview_contours = choices.preview_contours;
    p.centerline = choices.centerline;
    p.max_stroke_mm = choices.max_stroke_mm;
    p.min_feature_mm = choices.min_feature_mm;
    // The strokes keep their millimetres: their widths in pixels follow this picture and width.
    if (!strokes.empty() && picture_width > 0)
        p.edits = mask_edits(velmora::view_strokes(strokes, offset, px_per_mm(picture_width, choices.mm_width)),
                             choices.material_white);
    return p;
}

// Each noise rectangle must lie inside the one before it, the first inside the picture, and the
// crop inside the last. For a 100x80 picture with denoised [(10,10,50,50)], a crop (20,20,10,10)
// fits, but (0,0,10,10) fails because x is less than 10.
bool cut_fits(cv::Size picture, const PictureCut& cut)
{
    cv::Rect within(0, 0, picture.width, picture.height);
    const auto inside = [&within](const cv::Rect& r) {
        // In 64 bits: a hostile rectangle's x + width may pass the int range.
        return r.width > 0 && r.height > 0 && r.x >= within.x && r.y >= within.y &&
               qint64(r.x) + r.width <= qint64(within.x) + within.width && qint64(r.y) + r.height <= qint64(within.y) + within.height;
    };
    for (const cv::Rect& r : cut.denoised) {
        if (!inside(r)) return false;
        // The next rectangle is checked against this one, which enforces the nesting.
        within = r;
    }
    return inside(cut.crop);
}

std::optional<cv::Mat> cut_picture(const cv::Mat& full, const PictureCut& cut)
{
    if (full.empty() || !cut_fits(full.size(), cut)) return std::nullopt;
    // corner is the current picture's top-left in full-picture pixels; subtracting it turns a
    // full-picture rectangle into one on the already cut picture. With
    // [(10,10,50,50),(20,20,10,10)], the second pass indexes (10,10,10,10).
    cv::Point corner(0, 0);
    cv::Mat picture = full;
    for (const cv::Rect& r : cut.denoised) {
        picture = denoised(picture(r - corner));
        corner = r.tl();
    }
    // Cloned because, without noise passes, picture still views full's pixels.
    return picture(cut.crop - corner).clone();
}

PictureCut WorkingSession::cut() const
{
    return {cv::Rect(_offset.x(), _offset.y(), _working.cols, _working.rows), _denoised};
}

// The strokes and their version are untouched: they already sit in full-picture pixels.
bool WorkingSession::apply_cut(const PictureCut& cut)
{
    std::optional<cv::Mat> picture = cut_picture(_full, cut);
    if (!picture) return false;
    _working = std::move(*picture);
    _offset = QPoint(cut.crop.x, cut.crop.y);
    _denoised = cut.denoised;
    return true;
}

void WorkingSession::load(cv::Mat picture, std::optional<PictureScale> scale)
{
    _full = std::move(picture);
    // A stated scale is kept only with a picture, and restore then does nothing for an empty one.
    _scale = _full.empty() ? std::nullopt : scale;
    _strokes.clear();
    ++_version;
    restore();
}

bool WorkingSession::restore()
{
    if (_full.empty()) return false;
    // Cloned so the working picture never shares the full picture's pixels.
    _working = _full.clone();
    _offset = QPoint(0, 0);
    _denoised.clear();
    return true;
}

bool WorkingSession::crop(cv::Size shown, cv::Rect band)
{
    if (_working.empty()) return false;
    const std::optional<cv::Rect> cut = crop_rect(_working.size(), shown, band);
    if (!cut) return false;
    _working = _working(*cut).clone();
    // Offsets add up across crops; the denoised list stays, and each earlier pass rectangle still
    // contains the new crop.
    _offset += QPoint(cut->x, cut->y);
    return true;
}

bool WorkingSession::crop_to(cv::Rect part)
{
    if (_working.empty()) return false;
    // Clipped to the working picture: part (-5,-5,20,20) on 100x100 keeps (0,0,15,15).
    const cv::Rect cut = part & cv::Rect(0, 0, _working.cols, _working.rows);
    if (cut.empty()) return false;
    _working = _working(cut).clone();
    _offset += QPoint(cut.x, cut.y);
    return true;
}

bool WorkingSession::denoise()
{
    if (_working.empty()) return false;
    _working = denoised(_working);
    // Records the rectangle this pass ran on, in full-picture pixels, so cut_picture repeats it
    // over the same region.
    _denoised.push_back(cut().crop);
    return true;
}

bool WorkingSession::add_stroke(StrokeTool tool, const std::vector<QPointF>& working_pts, double w_mm)
{
    if (_working.empty() || working_pts.empty()) return false;
    EditStroke stroke{tool, {}, w_mm};
    stroke.pts.reserve(working_pts.size());
    const QPointF off(_offset);
    // Shifted into full-picture pixels: with offset (30,40), point (5,5) is kept as (35,45); the
    // width stays in millimetres.
    for (const QPointF& p : working_pts) stroke.pts.push_back(p + off);
    _strokes.push_back(std::move(stroke));
    ++_version;
    return true;
}

bool WorkingSession::undo()
{
    if (_strokes.empty()) return false;
    _strokes.pop_back();
    ++_version;
    return true;
}

bool WorkingSession::clear()
{
    if (_strokes.empty()) return false;
    _strokes.clear();
    ++_version;
    return true;
}

void WorkingSession::set_strokes(std::vector<EditStroke> strokes)
{
    _strokes = std::move(strokes);
    // A new version even when the strokes are equal to the old ones.
    ++_version;
}

double WorkingSession::scale(double mm_width) const
{
    if (_working.empty()) return 0.0;
    return px_per_mm(_working.cols, mm_width);
}

std::optional<double> WorkingSession::real_width_mm() const
{
    // The negated comparison also rejects a NaN scale.
    if (_working.empty() || !_scale || !(_scale->px_per_mm > 0)) return std::nullopt;
    return _working.cols / _scale->px_per_mm;
}

std::vector<ViewStroke> WorkingSession::view_strokes(double mm_width) const
{
    if (_strokes.empty() || _working.empty()) return {};
    return velmora::view_strokes(_strokes, _offset, scale(mm_width));
}

RunParams WorkingSession::run_params(const RasterParams& settings, const RunChoices& choices) const
{
    return velmora::run_params(settings, choices, _strokes, _offset, _working.cols);
}

int WorkingSession::unexported_strokes() const
{
    // All or nothing: any change since the export counts every stroke, even those the export held.
    return _exported_version == _version ? 0 : static_cast<int>(_strokes.size());
}

}  // namespace velmora
