// Pictures that state their resolution, written by Qt (which always writes one).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRect>
#include <QSize>
#include <QtGlobal>

namespace velmora::test {

// A white picture of `size` with a black plate at `plate`, in `format`, at `dots_per_metre`.
inline QByteArray plate_picture_bytes(const char* format, QSize size, QRect plate, int dots_per_metre)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = plate.top(); y <= plate.bottom(); ++y)
        for (int x = plate.left(); x <= plate.right(); ++x) img.setPixel(x, y, qRgb(0, 0, 0));
    img.setDotsPerMeterX(dots_per_metre);
    img.setDotsPerMeterY(dots_per_metre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(img)) qFatal("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

}  // namespace velmora::test
