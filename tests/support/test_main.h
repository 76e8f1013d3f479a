// Test entry point: every test process gets its own settings store, APPDATA, home and temporary
// folder, and runs widgets on the offscreen platform.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QApplication;

namespace velmora::test {

// The root of this process's private folders (home, appdata, tmp).
QString sandbox_root();

// A test may re-run its own binary as a child (see child_process.h); the child runs this instead of
// the tests, with the mode given by the parent, and its exit code is the process's.
using ChildMain = int (*)(int argc, char** argv, const QByteArray& mode);

// Makes the application object of the test process (a QApplication when not given).
using AppFactory = std::unique_ptr<QApplication> (*)(int& argc, char** argv);

int run_tests(int argc, char** argv, QObject& tests, ChildMain child = nullptr, AppFactory make_app = nullptr);

}  // namespace velmora::test

#define VELMORA_TEST_MAIN(TestClass)                          \
    int main(int argc, char** argv)                           \
    {                                                         \
        TestClass tests;                                      \
        return velmora::test::run_tests(argc, argv, tests);   \
    }

#define VELMORA_TEST_MAIN_WITH_CHILD(TestClass, child_main)           \
    int main(int argc, char** argv)                                   \
    {                                                                 \
        TestClass tests;                                              \
        return velmora::test::run_tests(argc, argv, tests, child_main); \
    }

#define VELMORA_TEST_MAIN_WITH_APP(TestClass, child_main, app_factory)              \
    int main(int argc, char** argv)                                                 \
    {                                                                               \
        TestClass tests;                                                            \
        return velmora::test::run_tests(argc, argv, tests, child_main, app_factory); \
    }
