// A run that only ends when its flag is set, whatever it is told: the worker that will not stop,
// for closing the window while it runs.
#pragma once

#include "vectorize/vectorizer_worker.h"

#include <QThread>

#include <atomic>

namespace velmora::test {

class StubbornWorker : public VectorizerWorker {
public:
    using VectorizerWorker::VectorizerWorker;
    std::atomic<bool> release{false};

protected:
    void run() override
    {
        while (!release.load()) QThread::msleep(5);
    }
};

}  // namespace velmora::test
