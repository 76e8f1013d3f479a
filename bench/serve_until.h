// Serving the event loop while a benchmark waits for something to happen.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Serves events until done() or the time-out; false on the time-out.
template <typename F>
bool serve_until(F&& done, int timeout_ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
