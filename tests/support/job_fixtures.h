// Pictures and jobs written for the tests of job files.
#pragma once

#include "session/job_file.h"

#include <QString>
#include <QtGlobal>

#include <opencv2/imgcodecs.hpp>

namespace velmora::test {

inline QString write_picture(const QString& path, const cv::Mat& img)
{
    if (!cv::imwrite(path.toStdString(), img)) qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A job of the picture img, written to path: its hash and size, cut to `crop` (the whole picture
// when empty), no noise removed, no strokes.
inline Job job_of(const QString& path, const cv::Mat& img, cv::Rect crop = {})
{
    Job job;
    job.picture = write_picture(path, img);
    job.picture_sha256 = *file_sha256(job.picture);
    job.picture_size = img.size();
    job.cut = {crop.empty() ? cv::Rect(0, 0, img.cols, img.rows) : crop, {}};
    return job;
}

}  // namespace velmora::test
