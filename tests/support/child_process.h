// Runs this test binary again as a child process in a chosen mode (see ChildMain).
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace velmora::test {

struct ChildResult {
    int exit_code = -1;
    bool crashed = false;
    bool timed_out = false;
    QByteArray out;
    QByteArray err;
};

// env starts from this process's environment (the sandbox included); the mode is added.
ChildResult run_child(const QByteArray& mode, QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                      int timeout_ms = 30000);

}  // namespace velmora::test
