#pragma once

#include <QByteArray>
#include <QRgb>

class QTransform;

namespace vendara {

// The operands the paint engine writes into its content streams and pattern dictionaries.

// Device coordinates to a tenth of a dot (1/12,000 inch): far below what paper shows.
constexpr int PdfPointDecimals = 1;

// Appends "r g b" of `rgb`, each from 0 to 1; its alpha is left out.
void appendPdfColor(QByteArray &out, QRgb rgb);
// Appends the six numbers of `matrix` and a space, as "cm" and "Tm" take them.
void appendPdfMatrix(QByteArray &out, const QTransform &matrix);

} // namespace vendara
