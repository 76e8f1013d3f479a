// The files the picture side takes: the open dialog's filter, in both languages, and the names a
// drop on the window takes, which are the ones that filter offers.
#include "common/language.h"
#include "gui/picture_controller.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

using namespace velmora;

// Checks the open dialog's filter text and importable_file_name against each other, so the dialog
// and a drop on the window accept the same endings.
class TestPictureController : public QObject {
    Q_OBJECT
private slots:
    void the_open_dialog_offers_every_kind_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("filter");
        // Only the leading label and the closing "all files" entry differ between languages. The
        // middle is shared: the combined pattern of all ten endings, then one entry per kind, each
        // followed by ";;".
        const QString kinds = QStringLiteral(
            " (*.pdf *.dxf *.jpg *.jpeg *.png *.bmp *.tiff *.tif *.webp *.avif);;PDF (*.pdf);;DXF (*.dxf);;"
            "JPEG (*.jpg *.jpeg);;PNG (*.png);;BMP (*.bmp);;TIFF (*.tiff *.tif);;WebP / AVIF (*.webp *.avif);;");
        QTest::newRow("pl") << QStringLiteral("pl")
                            << QStringLiteral("Wszystkie obsługiwane") + kinds + QStringLiteral("Wszystkie pliki (*.*)");
        QTest::newRow("en") << QStringLiteral("en")
                            << QStringLiteral("All supported") + kinds + QStringLiteral("All files (*.*)");
    }
    void the_open_dialog_offers_every_kind()
    {
        QFETCH(QString, lang);
        QFETCH(QString, filter);
        set_ui_lang(lang);
        // set_ui_lang is global, so the guard sets Polish again even when QCOMPARE fails and
        // returns early; the language never leaks into the following test functions.
        const auto polish_again = qScopeGuard([] { set_ui_lang(QStringLiteral("pl")); });
        QCOMPARE(import_filter(), filter);
    }

    void a_name_is_importable_by_its_ending_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("importable");
        // The upper- and mixed-case rows show that the ending is matched without regard to case,
        // and "a.b.avif" shows that earlier dots do not matter.
        QTest::newRow("png") << "/tmp/drawing.png" << true;
        QTest::newRow("upper case") << "/tmp/page.PDF" << true;
        QTest::newRow("mixed case") << "scan.Tif" << true;
        QTest::newRow("second JPEG ending") << "photo.jpeg" << true;
        QTest::newRow("drawing") << "plan.dxf" << true;
        QTest::newRow("AVIF") << "a.b.avif" << true;
        QTest::newRow("text") << "notes.txt" << false;
        // Only the very last ending counts: an inner ".png", a folder named "shots.png" and the
        // longer ending "pdfx" are all refused.
        QTest::newRow("picture ending inside") << "drawing.png.zip" << false;
        QTest::newRow("no ending") << "/tmp/png" << false;
        QTest::newRow("folder with an ending") << "/tmp/shots.png/readme" << false;
        QTest::newRow("longer ending") << "page.pdfx" << false;
    }
    void a_name_is_importable_by_its_ending()
    {
        QFETCH(QString, path);
        QFETCH(bool, importable);
        QCOMPARE(importable_file_name(path), importable);
    }

    // A drop takes exactly what the dialog's first choice offers.
    void a_drop_takes_what_the_dialog_offers()
    {
        const QString filter = import_filter();
        // The part before the first ";;" is the combined "all supported" entry.
        const QString all = filter.section(QStringLiteral(";;"), 0, 0);
        // Captures the word after each "*.", e.g. "png" from "*.png". The "(*.*)" entry has no
        // word character after the dot, so it never matches and adds no check.
        QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        int endings = 0;
        for (const QRegularExpressionMatch& m : pattern.globalMatch(all)) {
            ++endings;
            QVERIFY2(importable_file_name(QStringLiteral("file.") + m.captured(1)), qPrintable(m.captured(1)));
        }
        // Ten endings: pdf, dxf, jpg, jpeg, png, bmp, tiff, tif, webp and avif.
        QCOMPARE(endings, 10);
        // Each kind's endings are among them.
        for (const QString& kind : filter.split(QStringLiteral(";;")).mid(1)) {
            // Each pattern must be followed by a space or ")" in the combined entry. Without that,
            // "*.tif" would pass merely as the start of "*.tiff".
            for (const QRegularExpressionMatch& m : pattern.globalMatch(kind))
                QVERIFY2(all.contains(m.captured(0) + QLatin1Char(' ')) || all.contains(m.captured(0) + QLatin1Char(')')),
                         qPrintable(kind));
        }
    }
};

VELMORA_TEST_MAIN(TestPictureController)
#include "test_picture_controller.moc"
