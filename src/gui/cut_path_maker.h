// The preview's cut path, made on a thread of its own: for the halftone page's 177 000 outlines it
// takes most of a second (bench_kerf), which the window would otherwise stand still for. One path
// is made at a time; a request made meanwhile waits, replacing any request waiting before it, and
// only the newest request's path is delivered.
#pragma once

#include "geometry/kerf_offset.h"

#include <QObject>

#include <optional>

class QThread;

namespace velmora {

class CutPathMaker : public QObject {
    Q_OBJECT
public:
    struct Request {
        int img_w = 0;
        int img_h = 0;
        double mm_width = 0;
        PathMode path_mode = PathMode::Arcs;
        ContourList contours;
        std::optional<TraceGeometry> geom;
        double kerf_mm = 0;
        bool material_white = false;
        bool after_run = false;  // asked for by a run's result (its count stands in the status bar)
    };

    explicit CutPathMaker(QObject* parent = nullptr);
    ~CutPathMaker() override;  // waits for the path in the making: it reads nothing of the window's

    void request(Request r);
    // No path is wanted: the one in the making and the one waiting are dropped.
    void clear();
    bool busy() const { return _thread != nullptr || _waiting.has_value(); }
    // Paths being made on their threads, by every maker of the process.
    static int paths_in_making();

signals:
    void made(const velmora::CutPath& cut, bool after_run);

private:
    void _start(Request r);

    QThread* _thread = nullptr;
    std::optional<Request> _waiting;
    quint64 _newest = 0;  // the number of the newest request or clear
};

}  // namespace velmora
