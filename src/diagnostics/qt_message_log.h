// Qt's own messages in the error log: critical and fatal always, warnings up to a cap.
#pragma once

#include <QtGlobal>

namespace velmora {

inline constexpr int QT_WARNING_LIMIT = 30;

void qt_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

}  // namespace velmora
