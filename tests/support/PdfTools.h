#pragma once

#include <QFile>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <ostream>

// Failures show texts as texts.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os) {
    *os << '[' << texts.join(QStringLiteral("] [")).toStdString() << ']';
}

namespace vendara::test {

// Runs a poppler tool (poppler-utils) and returns its standard output; empty when it fails.
inline QString runPdfTool(const QString &tool, const QStringList &arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page count pdfinfo reads from the file; -1 when it cannot read it.
inline int pdfPageCount(const QString &path) {
    const QString info = runPdfTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The page size in points as pdfinfo reads it (of page `page`, from 1).
inline QSizeF pdfPageSize(const QString &path, int page = 1) {
    const QString info =
        runPdfTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page),
                                               QStringLiteral("-l"), QString::number(page), path});
    const QRegularExpressionMatch match =
        QRegularExpression(
            QStringLiteral("Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+) pts").arg(page))
            .match(info);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble())
                            : QSizeF();
}

// The text of the file (or of one page, from 1), in reading order.
inline QString pdfText(const QString &path, int page = 0) {
    QStringList arguments;
    if (page > 0) {
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    }
    arguments << QStringLiteral("-layout") << path << QStringLiteral("-");
    return runPdfTool(QStringLiteral("pdftotext"), arguments);
}

// One word of a PDF with its box, in points from the page's top-left corner.
struct PdfWord {
    int page = 0; // from 1
    QString text;
    QRectF box;
};

// Every word of the file in reading order (pdftotext -bbox).
inline QList<PdfWord> pdfWords(const QString &path) {
    const QString html = runPdfTool(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.append({page, match.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

// A PDF of `pages` A4 pages reading "Page 1", "Page 2"...
inline bool writeTestPdf(const QString &path, int pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    if (!painter.isActive()) {
        return false;
    }
    QFont font;
    font.setPixelSize(200);
    painter.setFont(font);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) {
            writer.newPage();
        }
        painter.drawText(QPointF(600, 1200), QStringLiteral("Page %1").arg(page));
    }
    return painter.end();
}

} // namespace vendara::test
