#pragma once

#include "platform/pdf/PdfFile.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace vendara {

class TrueTypeFont;

// The fonts of one PDF document: each embedded once, as a subset of the glyphs the document
// drew with it, with the text each glyph stands for so that the PDF's text can be copied and
// searched.
class PdfFontSet {
public:
    // The document's number for `font`, named "/F<number>" in its content.
    int add(const std::shared_ptr<const TrueTypeFont> &font);
    // The code that draws `glyph` of font `number`, recorded as standing for `text` unless
    // the glyph already stands for something.
    quint16 code(int number, quint32 glyph, QStringView text);
    // The width of `code` in the PDF's thousandths of the font size.
    qreal width(int number, quint16 code) const;
    // Writes every font's objects to `file` and answers the fonts' resource entries.
    QByteArray write(PdfFile &file) const;

private:
    struct Font {
        std::shared_ptr<const TrueTypeFont> font;
        std::vector<quint32> glyphs; // by code; code 0 is the font's missing glyph
        std::vector<qreal> widths;   // by code, in thousandths of the size
        std::vector<QString> texts;  // by code
        QHash<quint32, quint16> codes;
    };
    void writeFont(PdfFile &file, const Font &font, int number, QByteArray &entries) const;

    std::vector<Font> m_fonts;
};

// The TrueType font of the face `index` of the font file at `path`, read once per process;
// nullptr when it cannot be embedded as TrueType.
std::shared_ptr<const TrueTypeFont> sharedTrueTypeFont(const QString &path, int index);

} // namespace vendara
