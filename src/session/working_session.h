// The job at hand: the imported picture, the working picture cut from it, and the correction
// strokes drawn on it, with what one run of it needs. Pure data and pure functions: the window
// holds one and shows it; the command line builds the same run parameters for its pictures.
#pragma once

#include "corrections/mask_edit.h"
#include "import/picture_size.h"
#include "vectorize/vector_params.h"

#include <QPoint>
#include <QPointF>
#include <QString>

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

namespace velmora {

// What a run takes besides the fifteen settings, where the window and the command line differ.
struct RunChoices {
    double mm_width = DEFAULT_MM_WIDTH;  // export width of the working picture
    bool hide_bg = false;
    bool material_white = false;
    bool find_islands = false;
    bool preview_contours = true;
    bool centerline = false;                             // centre lines instead of outlines
    double max_stroke_mm = DEFAULT_MAX_STROKE_MM;        // wider areas get none
    double min_feature_mm = 0;  // narrow places searched below this width; 0: none
};

// The parameters of one run of a working picture `picture_width` pixels wide whose corner lies at
// `offset` in the full picture: the settings, the choices, and the strokes (full-picture pixels,
// widths in mm) as mask edits in working-picture pixels at this width's scale. No edits without
// strokes or without a picture.
RunParams run_params(const RasterParams& settings, const RunChoices& choices, const std::vector<EditStroke>& strokes,
                     QPoint offset, int picture_width);

// How the working picture was made from the full one, in full-picture pixels: each pass of noise
// removal with the crop it ran on (every crop lies within the one before), then the crop kept.
// The order matters at the edges: a median over a crop repeats the crop's border where the whole
// picture had neighbours.
struct PictureCut {
    cv::Rect crop;
    std::vector<cv::Rect> denoised;
    bool operator==(const PictureCut&) const = default;
};

// Whether every rectangle of cut is non-empty and lies within the one before it (the first within
// a picture of this size).
bool cut_fits(cv::Size picture, const PictureCut& cut);
// The working picture that cut makes of full; nothing when the cut does not fit it.
std::optional<cv::Mat> cut_picture(const cv::Mat& full, const PictureCut& cut);

class WorkingSession {
public:
    // A newly imported picture: whole, without strokes (a new stroke version), with the real size
    // its file states, if any. An empty one empties the full picture and drops the strokes, but
    // leaves the working picture as it was.
    void load(cv::Mat picture, std::optional<PictureScale> scale = std::nullopt);
    // The working picture becomes the whole picture again (undoing crops and noise removal);
    // the strokes stay. False without a picture.
    bool restore();
    // Cuts the working picture to the band chosen on a preview of `shown` pixels (crop_rect's
    // rule). False, and nothing changes, when the band selects nothing.
    bool crop(cv::Size shown, cv::Rect band);
    // Cuts the working picture to `part` of its pixels (clipped to it). False, and nothing
    // changes, when nothing of it is inside.
    bool crop_to(cv::Rect part);
    // One pass of noise removal over the working picture. False without a picture.
    bool denoise();
    // How the working picture was cut from the full one (the whole picture after a load or restore).
    PictureCut cut() const;
    // The working picture made again by cut (a reopened job); false, and nothing changes, when the
    // cut does not fit the full picture.
    bool apply_cut(const PictureCut& cut);
    // The working picture is let go while a new file is read: nothing is run meanwhile.
    void release_working() { _working.release(); }

    // A stroke drawn on the working picture (its pixels), kept in full-picture pixels so that it
    // stays where it was drawn across crops. False, and nothing kept, without a working picture
    // or without points.
    bool add_stroke(StrokeTool tool, const std::vector<QPointF>& working_pts, double w_mm);
    // Drops the last stroke; false when there is none.
    bool undo();
    // Drops every stroke; false when there is none.
    bool clear();
    void set_strokes(std::vector<EditStroke> strokes);

    const cv::Mat& full() const { return _full; }
    const cv::Mat& working() const { return _working; }
    bool empty() const { return _working.empty(); }  // no working picture
    QPoint offset() const { return _offset; }        // working picture's corner in the full one
    // The real size the imported file states; nothing when it states none.
    const std::optional<PictureScale>& picture_scale() const { return _scale; }
    // The working picture's width at the file's own scale (1:1), in millimetres; nothing without
    // a picture or a stated size. A crop keeps the scale: the width follows the part kept.
    std::optional<double> real_width_mm() const;
    const std::vector<EditStroke>& strokes() const { return _strokes; }

    // Working-picture pixels per millimetre at this export width; 0 without a picture.
    double scale(double mm_width) const;
    // The strokes as the preview shows them at this export width; none without a picture.
    std::vector<ViewStroke> view_strokes(double mm_width) const;
    // The parameters of a run of the working picture.
    RunParams run_params(const RasterParams& settings, const RunChoices& choices) const;

    // Versions of the strokes: every change makes a new one; a run takes the current one, its
    // result holds it, an export records the one its result held. Closing asks about strokes
    // that are in no exported file.
    unsigned strokes_version() const { return _version; }
    void run_started() { _run_version = _version; }
    void result_arrived() { _result_version = _run_version; }
    unsigned result_version() const { return _result_version; }
    void exported(unsigned version) { _exported_version = version; }
    // All strokes once they changed after the last export; none when that export took them in.
    int unexported_strokes() const;

private:
    cv::Mat _full;                   // the whole picture as imported
    cv::Mat _working;                // input of every run
    QPoint _offset{0, 0};
    std::optional<PictureScale> _scale;
    std::vector<cv::Rect> _denoised;  // the crop of each noise removal since the last restore
    std::vector<EditStroke> _strokes;  // full-picture pixels, drawing order
    unsigned _version = 0;
    unsigned _run_version = 0;
    unsigned _result_version = 0;
    unsigned _exported_version = 0;
};

}  // namespace velmora
