// A job saved from the window, to be reopened there or run by velmora-trace: the picture (where it
// is, and a SHA-256 of its bytes to notice a changed file), how the working picture was cut from
// it, the correction strokes, the settings, the export width, the material and the export profile.
// A JSON document (.velmora):
//   {"format": "velmora-job", "version": 1,
//    "picture": "art/logo.png",               relative to the job file's folder, "/" between names
//    "picture_absolute": "/home/ann/art/logo.png",   tried when the relative one is missing
//    "picture_sha256": "64 hex digits", "picture_size": [w, h],
//    "crop": [x, y, w, h], "denoised": [[x, y, w, h], ...],   full-picture pixels (PictureCut)
//    "params": {the 16 settings}, "width_mm": 500, "material": "black" | "white",
//    "profile": "standard" | "r12" | "lines" | "refined", "chord_tolerance_mm": 0.01, "kerf_mm": 0.2,
//    "min_feature_mm": 0.2, "snap_diameter_mm": 0.1, "max_stroke_width_mm": 5,
//    "strokes": [as the --edits file]}
// The relative path comes first because a job is usually moved or copied with its picture (a
// folder of work sent to a colleague); the absolute one finds the picture of a job file moved alone.
#pragma once

#include "common/outcome.h"
#include "corrections/mask_edit.h"
#include "geometry/export_profile.h"
#include "session/working_session.h"
#include "vectorize/vector_params.h"

#include <QByteArray>
#include <QString>

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

namespace velmora {

inline constexpr int JOB_FORMAT_VERSION = 1;
// The largest job file read: its strokes take the room of a strokes file, the rest a few KB.
inline constexpr qint64 JOB_FILE_MAX_BYTES = qint64(65) << 20;
// The largest picture side a job may name: far beyond what the decoders take, small enough that
// no product of two sides overflows.
inline constexpr int JOB_MAX_PICTURE_SIDE = 1 << 20;

struct Job {
    QString picture;            // absolute: where the picture is looked for first
    QString picture_elsewhere;  // absolute, as saved; looked at when the first is missing
    QByteArray picture_sha256;  // lower-case hex
    cv::Size picture_size;
    PictureCut cut;
    VectorParams params;
    double width_mm = DEFAULT_MM_WIDTH;
    bool material_white = false;
    ExportProfile profile = ExportProfile::Standard;
    double chord_tol_mm = DEFAULT_CHORD_TOL_MM;
    double kerf_mm = 0;  // what the beam removes: the cut parts' size depends on it as on the width
    // The narrowest feature checked; jobs saved before it was kept follow the kerf (nothing).
    std::optional<double> min_feature_mm;
    double snap_diameter_mm = 0;                     // recognised circles' diameter step; 0: as fitted
    double max_stroke_mm = DEFAULT_MAX_STROKE_MM;    // the widest line a centre line follows; 0: any
    std::vector<EditStroke> strokes;  // full-picture pixels
};

// The document of a job saved at job_path (picture written relative to its folder). Numbers are
// written in the fewest digits that read back as the same double.
QByteArray job_text(const Job& job, const QString& job_path);
// A job read from the document of the file at job_path, every field checked; what is wrong and
// where otherwise. A relative picture path is taken from the job file's folder.
Outcome<Job> parse_job(const QByteArray& text, const QString& job_path);

// Read (a regular file of at most JOB_FILE_MAX_BYTES) and parsed.
Outcome<Job> read_job_file(const QString& path);
// Written whole or not at all.
Outcome<void> save_job_file(const QString& path, const Job& job);

// The job's picture: where it is looked for first, else where it was saved; nothing when neither
// is a file.
std::optional<QString> located_picture(const Job& job);

// The SHA-256 of a file's bytes in lower-case hex, or why it cannot be read.
Outcome<QByteArray> file_sha256(const QString& path);

// The ending of job files, without the dot.
inline constexpr const char* JOB_FILE_SUFFIX = "velmora";
bool is_job_file_name(const QString& path);

}  // namespace velmora
