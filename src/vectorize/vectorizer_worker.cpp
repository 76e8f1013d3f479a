#include "vectorize/vectorizer_worker.h"

namespace velmora {

VectorizerWorker::VectorizerWorker(const cv::Mat& img, RunParams params, QObject* parent)
    : QThread(parent), _img(img.clone()), _params(std::move(params))
{
}

}  // namespace velmora
