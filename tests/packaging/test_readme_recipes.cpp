// The README's batch recipes for GNU parallel, run as written on two pictures: on one machine the
// files, the JSON lines, the job log and the listing of a failure; across machines the same over
// an ssh that runs the commands here.
#include "test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// The indented code blocks of the README section that starts with `heading`, in order.
QStringList code_blocks(const QString& heading)
{
    QFile f(QStringLiteral(VELMORA_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read the README");
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    QStringList blocks;
    QString block;
    bool inside = false;
    for (const QString& line : lines) {
        if (line.startsWith(u'#')) {
            if (inside) break;
            inside = line == heading;
            continue;
        }
        if (!inside) continue;
        if (line.startsWith(QLatin1String("    "))) {
            block += line.mid(4) + u'\n';
        } else if (!line.trimmed().isEmpty() && !block.isEmpty()) {
            blocks << block;
            block.clear();
        }
    }
    if (!block.isEmpty()) blocks << block;
    return blocks;
}

struct Shell {
    int status;
    QString out;
    QString err;
};

// Runs a block with bash in dir, velmora-trace of this build first on the search path (after
// the folders in front, if any).
Shell run(const QString& script, const QString& dir, QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
          const QString& front = {})
{
    QProcess p;
    env.insert(QStringLiteral("PATH"), front + QStringLiteral(VELMORA_BINARY_DIR ":") + env.value(QStringLiteral("PATH")));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    if (!p.waitForFinished(240000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void draw(const QString& path, int radius)
{
    cv::Mat img(150, 220, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::circle(img, cv::Point(80, 75), radius, cv::Scalar(0, 0, 0), cv::FILLED);
    cv::rectangle(img, cv::Rect(150, 40, 50, 70), cv::Scalar(0, 0, 0), cv::FILLED);
    if (!cv::imwrite(path.toStdString(), img)) qFatal("cannot write %s", qPrintable(path));
}

QList<QJsonObject> json_lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QJsonObject> lines;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) lines << QJsonDocument::fromJson(line).object();
    return lines;
}

}  // namespace

class TestReadmeRecipes : public QObject {
    Q_OBJECT
private slots:
    void the_parallel_recipe_runs_as_written()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("parallel")).isEmpty())
            QFAIL("GNU parallel is missing (Debian package parallel)");
        const QStringList blocks = code_blocks(QStringLiteral("### On one machine"));
        QCOMPARE(blocks.size(), 2);  // the run, then the listing of failures
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pictures")));
        draw(dir.filePath(QStringLiteral("pictures/disc.png")), 50);
        draw(dir.filePath(QStringLiteral("pictures/dot.png")), 20);

        const Shell done = run(blocks[0], dir.path());
        QVERIFY2(done.status == 0, qPrintable(done.err));
        for (const char* file : {"cut/disc.dxf", "cut/disc.svg", "cut/dot.dxf", "cut/dot.svg"})
            QVERIFY2(QFileInfo(dir.filePath(QLatin1String(file))).size() > 0, file);
        QStringList inputs;
        for (const QJsonObject& line : json_lines(dir.filePath(QStringLiteral("results.jsonl")))) {
            inputs << line.value(QStringLiteral("input")).toString();
            QVERIFY(!line.contains(QStringLiteral("error")));
            QCOMPARE(line.value(QStringLiteral("outlines")).toInt(), 2);
            QCOMPARE(line.value(QStringLiteral("width_mm")).toDouble(), 300.0);
        }
        inputs.sort();
        QCOMPARE(inputs, QStringList({QStringLiteral("pictures/disc.png"), QStringLiteral("pictures/dot.png")}));
        // Nothing failed: the listing is empty.
        const Shell none = run(blocks[1], dir.path());
        QVERIFY2(none.out.trimmed().isEmpty(), qPrintable(none.out));

        // A file that is no picture: parallel counts one failure, and the listing names it with
        // velmora-trace's status for a file that cannot be loaded.
        QFile broken(dir.filePath(QStringLiteral("pictures/broken.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        const Shell again = run(blocks[0], dir.path());
        QCOMPARE(again.status, 1);
        const Shell failures = run(blocks[1], dir.path());
        QVERIFY2(failures.out.contains(QStringLiteral("status 2: velmora-trace pictures/broken.png")), qPrintable(failures.out));
        QVERIFY2(failures.out.contains(QStringLiteral("\"input\":\"pictures/broken.png\"")), qPrintable(failures.out));
        QVERIFY(!failures.out.contains(QStringLiteral("disc.png")));
    }

    void the_ssh_recipe_runs_as_written()
    {
        for (const char* tool : {"parallel", "rsync"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is missing (Debian package %1)").arg(QLatin1String(tool))));
        const QStringList blocks = code_blocks(QStringLiteral("### Across machines over SSH"));
        QCOMPARE(blocks.size(), 1);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The machines' side: an ssh that runs the command in the remote home (a folder here) with
        // the login's shell in SHELL, as ssh runs it; rsync reaches it the same way. The test's
        // own SHELL may be unset (as under CI), so the ssh sets it as sshd does.
        const QString bin = dir.filePath(QStringLiteral("bin"));
        const QString remote = dir.filePath(QStringLiteral("remote"));
        const QString calls = dir.filePath(QStringLiteral("ssh-calls.log"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(remote) && QDir(dir.path()).mkpath(QStringLiteral("work/pictures")));
        QFile ssh(bin + QStringLiteral("/ssh"));
        QVERIFY(ssh.open(QIODevice::WriteOnly));
        ssh.write("#!/bin/bash\n"
                  "while [[ $1 == -* ]]; do case $1 in -o|-p|-l|-i|-S|-F|-e) shift 2;; *) shift;; esac; done\n"
                  "host=$1; shift; [[ $1 == -- ]] && shift\n"
                  "echo \"$host: $*\" >> \"$SSH_CALLS\"\n"
                  // sshd sets the login's shell; parallel's remote worker runs the job with it.
                  "export SHELL=/bin/bash\n"
                  "cd \"$HOME\" && exec bash -c \"$*\"\n");
        ssh.close();
        QVERIFY(ssh.setPermissions(ssh.permissions() | QFileDevice::ExeOwner));
        const QString work = dir.filePath(QStringLiteral("work"));
        draw(work + QStringLiteral("/pictures/disc.png"), 50);
        draw(work + QStringLiteral("/pictures/dot.png"), 20);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), remote);
        env.insert(QStringLiteral("SSH_CALLS"), calls);

        const Shell done = run(blocks[0], work, env, bin + u':');
        QVERIFY2(done.status == 0, qPrintable(done.err));
        for (const char* file : {"cut/disc.dxf", "cut/dot.dxf"})
            QVERIFY2(QFileInfo(QDir(work).filePath(QLatin1String(file))).size() > 0, file);
        QStringList inputs;
        for (const QJsonObject& line : json_lines(QDir(work).filePath(QStringLiteral("results.jsonl")))) {
            inputs << line.value(QStringLiteral("input")).toString();
            QVERIFY(!line.contains(QStringLiteral("error")));
        }
        inputs.sort();
        QCOMPARE(inputs, QStringList({QStringLiteral("pictures/disc.png"), QStringLiteral("pictures/dot.png")}));
        // Each file ran on one of the machines, went there and back over ssh (rsync), and the
        // machines keep no copy of a picture or a result.
        QFile joblog(QDir(work).filePath(QStringLiteral("jobs.log")));
        QVERIFY(joblog.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = joblog.readAll().trimmed().split('\n');
        QCOMPARE(rows.size(), 3);
        for (const QByteArray& row : rows.mid(1)) {
            const QList<QByteArray> fields = row.split('\t');
            QVERIFY2(fields.value(1) == "cutter1" || fields.value(1) == "cutter2", row.constData());
            QCOMPARE(fields.value(6), QByteArray("0"));
        }
        QFile log(calls);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString said = QString::fromUtf8(log.readAll());
        QVERIFY2(said.contains(QStringLiteral("rsync --server")), qPrintable(said.left(2000)));
        QDirIterator left(remote, {QStringLiteral("*.png"), QStringLiteral("*.dxf")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
    }
};

VELMORA_TEST_MAIN(TestReadmeRecipes)
#include "test_readme_recipes.moc"
