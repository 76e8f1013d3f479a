#include "test_main.h"

#include "update/update_info.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace velmora::test {

namespace {

QString& root()
{
    static QString r;
    return r;
}

constexpr const char* CHILD_ENV = "VELMORA_TEST_CHILD";

void set_env(const char* name, const QString& value)
{
    qputenv(name, QFile::encodeName(value));
}

}  // namespace

QString sandbox_root()
{
    return root();
}

int run_tests(int argc, char** argv, QObject& tests, ChildMain child, AppFactory make_app)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A window's automatic update check asks a closed port on this machine, never the vendor.
    // The vendor's hosts and page stay as the build settings give them.
    UpdateSource closed_port = vendor_update_source();
    closed_port.url = QStringLiteral("https://127.0.0.1:9/api/version.json");
    set_update_source_override(closed_port);
    const QByteArray child_mode = qgetenv(CHILD_ENV);
    if (!child_mode.isEmpty() && child) {
        // A child keeps the sandbox its parent prepared.
        root() = qEnvironmentVariable("HOME");
        return child(argc, argv, child_mode);
    }

    // Before any Qt object reads the environment: paths of the settings store and temp folder.
    auto sandbox = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velmora-test-XXXXXX"));
    if (!sandbox->isValid()) qFatal("cannot create the test sandbox");
    root() = sandbox->path();
    for (const char* sub : {"home", "home/.config", "appdata", "tmp"}) QDir(root()).mkpath(QString::fromLatin1(sub));
    set_env("HOME", root() + QStringLiteral("/home"));
    set_env("XDG_CONFIG_HOME", root() + QStringLiteral("/home/.config"));
    set_env("APPDATA", root() + QStringLiteral("/appdata"));
    set_env("TMPDIR", root() + QStringLiteral("/tmp"));
    const QString runtime = root() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    set_env("XDG_RUNTIME_DIR", runtime);

    int rc = 0;
    {
        std::unique_ptr<QApplication> app = make_app ? make_app(argc, argv) : std::make_unique<QApplication>(argc, argv);
        rc = QTest::qExec(&tests, argc, argv);
    }
    return rc;
}

}  // namespace velmora::test
