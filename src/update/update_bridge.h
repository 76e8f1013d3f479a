// Carries the result of the background update check into the GUI thread. Lives on the GUI
// thread, so emitting from the check thread queues the signal.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace velmora {

class UpdateBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // info: the offered version's record, or an invalid value when none; error: empty on success.
    void result(const QVariant& info, const QString& error);
};

}  // namespace velmora
