// Small PDF files written by hand for tests and benchmarks: one page per content stream, with
// Helvetica available as /F1.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>

namespace velmora::test {

// A PDF file of the given objects, numbered from 1 (object 1 the catalogue), with its cross-reference
// table.
inline QByteArray pdf_of_objects(const QList<QByteArray>& objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Each offset is the byte position where the header of object i + 1 starts, which the
        // cross-reference table must give exactly.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the free head that PDF requires, so the table and /Size both count objects + 1;
    // two objects give "0 3".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry is 20 bytes: a ten-digit offset, generation 00000 and n, then a space before the
    // newline.
    for (qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

inline QByteArray make_pdf(const QList<QByteArray>& page_contents, QSizeF media = QSizeF(200, 100))
{
    const int pages = static_cast<int>(page_contents.size());
    // Pages take objects 3, 5, … and their streams 4, 6, …, so the font comes after them at 3 +
    // 2·pages; with two pages it is object 7.
    const QByteArray font_ref = QByteArray::number(3 + 2 * pages) + " 0 R";
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    for (int i = 0; i < pages; ++i) kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    for (int i = 0; i < pages; ++i) {
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(media.width()) + " " +
                       QByteArray::number(media.height()) + "] /Contents " + QByteArray::number(4 + 2 * i) +
                       " 0 R /Resources << /Font << /F1 " + font_ref + " >> >> >>";
        // /Length counts the content's bytes only; the newline before endstream lies outside it.
        objects << "<< /Length " + QByteArray::number(page_contents[i].size()) + " >>\nstream\n" + page_contents[i] +
                       "\nendstream";
    }
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    return pdf_of_objects(objects);
}

}  // namespace velmora::test
