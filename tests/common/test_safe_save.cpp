// The atomic save against targets it must not replace (a device, a FIFO, a socket, a folder, or a
// link to one: each made here in a temporary folder), through a link to a regular file, and the
// reason it gives when the disk refuses the bytes.
#include "common/safe_save.h"
#include "file_size_limit.h"
#include "test_main.h"

#include <QLocalServer>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace velmora;

namespace {
// What the path names, through links: 'c' a character device, 'p' a FIFO, 's' a socket, 'd' a
// folder, 'f' a regular file, 0 nothing.
char kind_of(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    if (S_ISCHR(st.st_mode)) return 'c';
    if (S_ISFIFO(st.st_mode)) return 'p';
    if (S_ISSOCK(st.st_mode)) return 's';
    if (S_ISDIR(st.st_mode)) return 'd';
    return S_ISREG(st.st_mode) ? 'f' : '?';
}

// A special file of the kind at path; false when this system or user cannot make it.
bool make_node(char kind, const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    if (kind == 'p') return ::mkfifo(p.constData(), 0600) == 0;
    if (kind == 'c') return ::mknod(p.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;  // as the null device
    if (kind == 'd') return QDir().mkdir(path);
    return false;
}
}  // namespace

class TestSafeSave : public QObject {
    Q_OBJECT
private slots:
    void a_special_target_is_refused_data()
    {
        QTest::addColumn<char>("kind");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("why");
        QTest::newRow("FIFO") << 'p' << false << "cel jest kolejką FIFO, nie zwykłym plikiem; nic nie zapisano";
        QTest::newRow("link to a FIFO") << 'p' << true << "cel jest kolejką FIFO, nie zwykłym plikiem; nic nie zapisano";
        QTest::newRow("device") << 'c' << false << "cel jest urządzeniem, nie zwykłym plikiem; nic nie zapisano";
        QTest::newRow("link to a device") << 'c' << true << "cel jest urządzeniem, nie zwykłym plikiem; nic nie zapisano";
        QTest::newRow("folder") << 'd' << false << "cel jest folderem, nie zwykłym plikiem; nic nie zapisano";
        QTest::newRow("link to a folder") << 'd' << true << "cel jest folderem, nie zwykłym plikiem; nic nie zapisano";
    }
    void a_special_target_is_refused()
    {
        QFETCH(char, kind);
        QFETCH(bool, linked);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString node = dir.filePath(QStringLiteral("node"));
        if (!make_node(kind, node)) QSKIP("this user cannot make the node (mknod needs root)");
        const QString target = linked ? dir.filePath(QStringLiteral("cut.dxf")) : node;
        if (linked) QVERIFY(QFile::link(node, target));
        QCOMPARE(save_file_atomically(target, "0\nEOF\n").error(), why);
        QCOMPARE(kind_of(node), kind);
        if (linked) QCOMPARE(QFileInfo(target).symLinkTarget(), node);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System).size(), linked ? 2 : 1);
    }

    void a_socket_is_refused()
    {
        QTemporaryDir dir;
        QLocalServer server;
        server.setSocketOptions(QLocalServer::UserAccessOption);
        const QString socket = dir.filePath(QStringLiteral("s"));
        QVERIFY(server.listen(socket));
        QCOMPARE(save_file_atomically(socket, "x").error(), QStringLiteral("cel jest gniazdem, nie zwykłym plikiem; nic nie zapisano"));
        QCOMPARE(kind_of(socket), 's');
    }

    void a_link_to_a_regular_file_is_written_through()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("real"));
        const QString file = dir.filePath(QStringLiteral("real/cut.svg")), link = dir.filePath(QStringLiteral("cut.svg"));
        QVERIFY(save_file_atomically(file, "old"));
        QVERIFY(QFile::link(file, link));
        QVERIFY(save_file_atomically(link, "new"));
        QCOMPARE(QFileInfo(link).symLinkTarget(), file);  // the link stays
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
        // A link whose target is not there yet: the target is made.
        QVERIFY(QFile::remove(file));
        QVERIFY(save_file_atomically(link, "newer"));
        QCOMPARE(QFileInfo(link).symLinkTarget(), file);
        QCOMPARE(QFileInfo(file).size(), 5);
    }

    // A write that the system stops part-way says why, not "Unknown error".
    void a_size_limit_is_named()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.dxf"));
        QVERIFY(save_file_atomically(path, "old drawing"));
        QString why;
        {
            test::FileSizeLimit full(4096);
            QVERIFY(full.active());
            why = save_file_atomically(path, QByteArray(100000, 'x')).error();
        }
        QCOMPARE(why, QStringLiteral("plik przekroczyłby największy rozmiar, na jaki pozwala system"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old drawing"));
    }

    void write_failures_are_named_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("full disk") << ENOSPC << "brak miejsca na dysku";
        QTest::newRow("size limit") << EFBIG << "plik przekroczyłby największy rozmiar, na jaki pozwala system";
        QTest::newRow("quota") << EDQUOT << "przekroczono przydział miejsca na dysku";
        QTest::newRow("device error") << EIO << "błąd wejścia/wyjścia urządzenia";
        QTest::newRow("read-only disk") << EROFS << "dysk jest tylko do odczytu";
        QTest::newRow("permission") << EACCES << "brak uprawnień do zapisu";
    }
    void write_failures_are_named()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(write_failure_text(error), text);
    }
};

VELMORA_TEST_MAIN(TestSafeSave)
#include "test_safe_save.moc"
