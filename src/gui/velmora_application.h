// The application object: a failure that escapes an event handler or a slot ends here instead of
// ending the program, and goes to the exception hook.
#pragma once

#include <QApplication>

namespace velmora {

class VelmoraApplication : public QApplication {
    Q_OBJECT
public:
    VelmoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velmora
