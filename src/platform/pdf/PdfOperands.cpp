#include "platform/pdf/PdfOperands.h"

#include "platform/pdf/PdfFile.h"

#include <QTransform>

namespace vendara {

void appendPdfColor(QByteArray &out, QRgb rgb) {
    appendPdfNumber(out, qRed(rgb) / 255.0);
    out += ' ';
    appendPdfNumber(out, qGreen(rgb) / 255.0);
    out += ' ';
    appendPdfNumber(out, qBlue(rgb) / 255.0);
}

void appendPdfMatrix(QByteArray &out, const QTransform &m) {
    for (const qreal value : {m.m11(), m.m12(), m.m21(), m.m22()}) {
        appendPdfNumber(out, value, 6);
        out += ' ';
    }
    // The offsets are in device dots (or points for the page's own matrix).
    appendPdfNumber(out, m.dx(), PdfPointDecimals + 1);
    out += ' ';
    appendPdfNumber(out, m.dy(), PdfPointDecimals + 1);
    out += ' ';
}

} // namespace vendara
