/*
 * Catches any exception that escapes event delivery, passes it to `excepthook`, and reports that
 * event as unhandled.
 */
#include "gui/velmora_application.h"

#include "diagnostics/error_report.h"

namespace velmora {

VelmoraApplication::VelmoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelmoraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        excepthook(std::current_exception());
        return false;
    }
}

}  // namespace velmora
