// A job file (.velmora) as velmora-trace and the window read it: parsed, its cut applied to a small
// picture, and written again, which must read back as the same job (its picture path aside).
#include "session/job_file.h"
#include "session/working_session.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = QStringLiteral("/fuzz/job.velmora");
    const velmora::Outcome<velmora::Job> job =
        velmora::parse_job(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), path);
    if (!job) return 0;
    if (job->picture_size.area() <= 64 * 48) {
        const cv::Mat picture(job->picture_size, CV_8UC3, cv::Scalar(255, 255, 255));
        (void)velmora::cut_picture(picture, job->cut);
    }
    // Everything but the picture's path, which the writer makes relative, reads back the same.
    const QByteArray again = velmora::job_text(*job, path);
    velmora::Outcome<velmora::Job> reread = velmora::parse_job(again, path);
    if (!reread) std::abort();
    reread->picture = job->picture;
    if (velmora::job_text(*reread, path) != again) std::abort();
    return 0;
}
