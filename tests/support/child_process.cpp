/*
 * Reruns this binary with the mode set in its environment and collects its exit code, crash and
 * time-out flags and both outputs.
 */
#include "child_process.h"

#include <QCoreApplication>
#include <QProcess>

namespace velmora::test {

ChildResult run_child(const QByteArray& mode, QProcessEnvironment env, int timeout_ms)
{
    env.insert(QStringLiteral("VELMORA_TEST_CHILD"), QString::fromLatin1(mode));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {});
    ChildResult r;
    if (!p.waitForStarted(10000)) return r;
    if (!p.waitForFinished(timeout_ms)) {
        r.timed_out = true;
        p.kill();
        // After the kill, waits again so the status and output read below come from a process that
        // has ended.
        p.waitForFinished(5000);
    }
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exit_code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

}  // namespace velmora::test
