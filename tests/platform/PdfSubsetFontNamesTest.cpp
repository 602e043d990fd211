/*
 * Tests tagSubsetFontNames on PDFs written by QPdfWriter. twoFontPdf builds one page with a
 * regular and a bold font. The first test checks three things after tagging: every /BaseFont
 * carries a six-capital tag and '+', the cross-reference offsets still land on their objects after
 * the bytes have shifted, and poppler's pdffonts and pdftotext read the result without errors. The
 * second test feeds inputs the function cannot parse and expects them back unchanged, and expects
 * a second pass over a tagged document to change nothing.
 */
#include "platform/PdfSubsetFontNames.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;

namespace {

// A page of text in a regular and a bold font, as Qt writes it.
QByteArray twoFontPdf() {
    QByteArray bytes;
    // The document is written to a byte array in memory; it only goes to disk where an external
    // tool has to read it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    QFont font;
    font.setPixelSize(120);
    painter.setFont(font);
    painter.drawText(QPointF(100, 300), QStringLiteral("Paracetamol 500 mg"));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QPointF(100, 600), QStringLiteral("Prescription"));
    painter.end();
    return bytes;
}

// Returns standard output, or an empty string when the tool does not finish within 30 seconds; the
// test reads empty output as "did not run". When asked, standard error is handed back separately
// so a tool's complaints can fail a check.
QString run(const QString &program, const QStringList &arguments, QString *errors = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        return {};
    }
    if (errors) {
        *errors = QString::fromUtf8(process.readAllStandardError());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Every font dictionary names its subset with the subset's tag, and the document still reads:
// each cross-reference entry points at its object, and poppler finds the text and the fonts.
TEST(PdfSubsetFontNames, BaseFontsCarryTheSubsetTagAndTheDocumentStillReads) {
    const QByteArray before = twoFontPdf();
    // Guards the input this test depends on: without subset names in the FontName entries there is
    // nothing to copy into /BaseFont.
    ASSERT_TRUE(before.contains("/FontName /Q")) << "Qt no longer tags its subsets";
    const QByteArray after = tagSubsetFontNames(before);

    int baseFonts = 0;
    for (qsizetype at = after.indexOf("/BaseFont /"); at >= 0;
         at = after.indexOf("/BaseFont /", at + 1)) {
        // 11 is the length of "/BaseFont /", so these 7 bytes should be a six-letter upper-case
        // tag followed by '+'.
        const QByteArray name = after.mid(at + 11, 7);
        EXPECT_TRUE(name.endsWith('+') && name.left(6) == name.left(6).toUpper())
            << after.mid(at, 40).toStdString();
        ++baseFonts;
    }
    EXPECT_EQ(baseFonts, 4) << "a Type0 font and its CID font, for each of the two fonts";

    // The +1 skips the newline, so xref is the offset of the "xref" keyword itself, which is the
    // number startxref must state.
    const qsizetype xref = after.lastIndexOf("\nxref\n") + 1;
    const qsizetype startxref = after.lastIndexOf("startxref");
    // 10 skips "startxref" and its line break; the first line after it is the offset.
    EXPECT_EQ(after.mid(startxref + 10).trimmed().split('\n').value(0).trimmed().toLongLong(),
              xref);
    // Entries start after the "xref" line and the subsection header line. Each entry is 20 bytes:
    // a 10-digit offset, a space, a 5-digit generation, a space, the type byte at index 17, and a
    // two-byte line end.
    const qsizetype entries = after.indexOf('\n', after.indexOf('\n', xref) + 1) + 1;
    for (int object = 1; entries + object * 20 + 20 <= startxref; ++object) {
        const QByteArray entry = after.mid(entries + object * 20, 20);
        // Only in-use ('n') entries point at objects. Free entries, and any bytes past the table
        // that the loop still reaches, are skipped.
        if (entry[17] != 'n') {
            continue;
        }
        EXPECT_TRUE(after.mid(entry.left(10).toLongLong())
                        .startsWith(QByteArray::number(object) + " 0 obj"))
            << "object " << object;
    }

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("tagged.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(after);
    file.close();
    QString errors;
    const QString fonts = run(QStringLiteral("pdffonts"), {file.fileName()}, &errors);
    ASSERT_FALSE(fonts.isEmpty()) << "pdffonts (poppler-utils) did not run";
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    // mid(2) drops pdffonts' column titles and dashed rule, leaving one row per font.
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    EXPECT_EQ(lines.size(), 2) << fonts.toStdString();
    for (const QString &line : lines) {
        // name, type, encoding, then emb / sub / uni.
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("\\byes\\s+yes\\s+yes\\b"))))
            << line.toStdString();
    }
    const QString text =
        run(QStringLiteral("pdftotext"), {file.fileName(), QStringLiteral("-")}, &errors);
    EXPECT_TRUE(text.contains(QStringLiteral("Paracetamol 500 mg"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Prescription")));
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
}

TEST(PdfSubsetFontNames, LeavesWhatItCannotReadAlone) {
    const QByteArray pdf = twoFontPdf();
    for (const QByteArray &input :
         {QByteArray(), QByteArray("not a pdf"), QByteArray(pdf).replace("startxref", "startxreF"),
          pdf.left(pdf.size() / 2)}) {
        EXPECT_EQ(tagSubsetFontNames(input), input);
    }
    const QByteArray tagged = tagSubsetFontNames(pdf);
    EXPECT_EQ(tagSubsetFontNames(tagged), tagged) << "a tagged document stays as it is";
}
