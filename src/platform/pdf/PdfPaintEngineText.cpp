/*
 * Draws Qt text items as PDF text in embedded TrueType fonts, and hands any other text to
 * QPaintEngine's default drawing. Each face, keyed by file name and index, is loaded once and
 * registered with m_fonts, which gives it a resource number. m_fonts.code turns each glyph into a
 * two-byte code, and the cluster pass first passes it the characters the glyph stands for.
 * m_fonts.width supplies the advance used to track drift. Glyph positions come from the font
 * engine, and each baseline run becomes one Tm and TJ between BT and ET.
 */
#include "platform/pdf/PdfPaintEngine.h"

#include "platform/pdf/PdfOperands.h"
#include "platform/pdf/TrueTypeFont.h"

#include <QFile>
#include <QVarLengthArray>
#include <private/qfontengine_p.h>
#include <private/qtextengine_p.h>

#include <algorithm>
#include <cmath>

namespace vendara {

namespace {

void appendHexCode(QByteArray &out, quint16 code) {
    static const char Digits[] = "0123456789ABCDEF";
    // Four uppercase hex digits, high nibble first, for use inside a <> string.
    out += Digits[code >> 12];
    out += Digits[(code >> 8) & 0xF];
    out += Digits[(code >> 4) & 0xF];
    out += Digits[code & 0xF];
}

} // namespace

void PdfPaintEngine::drawTextItem(const QPointF &origin, const QTextItem &item) {
    const auto &ti = static_cast<const QTextItemInt &>(item);
    QFontEngine *engine = ti.fontEngine;
    if (!engine || ti.glyphs.numGlyphs == 0 || m_pen.style() == Qt::NoPen) {
        return;
    }
    const QFontEngine::FaceId face = engine->faceId();
    // Fonts whose licence forbids embedding, or that only allow bitmaps, stay outlines.
    const bool embeddable = !(engine->fsType & 0x0200) && engine->fsType != 0x0002;
    const auto key = qMakePair(face.filename, face.index);
    auto known = m_fontNumbers.constFind(key);
    if (known == m_fontNumbers.constEnd()) {
        std::shared_ptr<const TrueTypeFont> font;
        if (!face.filename.isEmpty()) {
            font = sharedTrueTypeFont(QFile::decodeName(face.filename), face.index);
        }
        // A face that fails to load is cached as -1, so it is not read again.
        known = m_fontNumbers.insert(key, font ? m_fonts.add(font) : -1);
    }
    const int fontNumber = *known;
    const qreal size = engine->fontDef.pixelSize;
    // Text falls back to outlines for unloadable or non-embeddable faces, non-positive pixel sizes
    // and non-solid pen brushes.
    if (fontNumber < 0 || !embeddable || size <= 0 || m_pen.brush().style() != Qt::SolidPattern) {
        QPaintEngine::drawTextItem(origin, item);
        return;
    }

    // The text each glyph stands for: the characters of the cluster it starts.
    const int glyphCount = ti.glyphs.numGlyphs;
    if (ti.chars && ti.logClusters && ti.num_chars > 0) {
        // The smallest logClusters value is taken as this item's glyph 0; example: logClusters 5,
        // 5, 6 gives base 5, characters 0 and 1 go to glyph 0 and character 2 to glyph 1.
        int base = ti.logClusters[0];
        for (int c = 1; c < ti.num_chars; ++c) {
            base = std::min<int>(base, ti.logClusters[c]);
        }
        for (int c = 0; c < ti.num_chars;) {
            const int cluster = ti.logClusters[c];
            int end = c + 1;
            while (end < ti.num_chars && ti.logClusters[end] == cluster) {
                ++end;
            }
            const int g = cluster - base;
            // Clusters that point outside this item's glyphs are skipped.
            if (g >= 0 && g < glyphCount) {
                m_fonts.code(fontNumber, ti.glyphs.glyphs[g], QStringView(ti.chars + c, end - c));
            }
            c = end;
        }
    }

    QVarLengthArray<glyph_t> glyphs;
    QVarLengthArray<QFixedPoint> positions;
    engine->getGlyphPositions(ti.glyphs, QTransform::fromTranslate(origin.x(), origin.y()),
                              ti.flags, glyphs, positions);
    if (glyphs.isEmpty()) {
        return;
    }
    syncClip();
    // Text is filled with the pen colour, not the brush.
    setFillColor(m_pen.color());
    setAlphas(m_pen.color().alphaF(), m_pen.color().alphaF());
    const int synthesized = engine->synthesized();
    const qreal stretch =
        synthesized & QFontEngine::SynthesizedStretch ? engine->fontDef.stretch / 100.0 : 1.0;
    const qreal slant = synthesized & QFontEngine::SynthesizedItalic ? 0.3 : 0;

    m_content += "BT\n/F";
    appendPdfNumber(m_content, fontNumber);
    m_content += ' ';
    appendPdfNumber(m_content, size, 4);
    m_content += " Tf\n";
    if (synthesized & QFontEngine::SynthesizedBold) {
        // Emboldened by outlining the glyphs in their own colour.
        const QRgb rgb = m_pen.color().rgb() | 0xFF000000;
        if (m_emitted.stroke != rgb) {
            appendPdfColor(m_content, rgb);
            m_content += " RG\n";
            m_emitted.stroke = rgb;
        }
        // Half the font's line thickness, multiplied by scale(); 2 Tr fills and strokes the
        // glyphs, and lineWidth is recorded so that setStroke writes w again when it next differs.
        const qreal width = engine->lineThickness().toReal() * 0.5 * scale();
        appendPdfNumber(m_content, width, 4);
        m_content += " w 2 Tr\n";
        m_emitted.lineWidth = width;
    }
    // Each run of glyphs on one baseline is one TJ at Qt's positions. Qt's advances are
    // rounded to its fixed point, the font's are not: the small differences are let add up to
    // a thousandth of the size before one gap puts the glyph back.
    bool open = false;
    qreal lastY = 0;
    qreal shown = 0; // where the reader will put the next glyph, in thousandths of the size
    const qreal em = size * stretch;
    qreal startX = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const qreal x = positions[i].x.toReal();
        const qreal y = positions[i].y.toReal();
        const quint16 code = m_fonts.code(fontNumber, glyphs[i], {});
        // The first glyph, or a change of baseline, starts a new text matrix at the glyph's own
        // position, so shown restarts at 0.
        if (!open || y != lastY) {
            if (open) {
                m_content += "] TJ\n";
            }
            // The -1 turns glyphs upright in y-down device space; slant shears them for
            // synthesized italics.
            appendPdfMatrix(m_content, QTransform(stretch, 0, slant, -1, x, y) * m_transform);
            m_content += "Tm [";
            open = true;
            startX = x;
            shown = 0;
        } else {
            // Example: em 10, startX 0 and a glyph at x = 5 expect 500; with shown at 501.3 the
            // drift is 1.3, so a gap of 1.3 is written (positive TJ numbers move left) and shown
            // returns to 500.
            const qreal drift = shown - (x - startX) * 1000 / em;
            if (std::abs(drift) >= 1) {
                const qreal gap = std::round(drift * 10) / 10;
                appendPdfNumber(m_content, gap, 1);
                shown -= gap;
            }
        }
        m_content += '<';
        appendHexCode(m_content, code);
        m_content += '>';
        lastY = y;
        // Advances are in thousandths of the size, the same unit as TJ gaps.
        shown += m_fonts.width(fontNumber, code);
    }
    m_content += "] TJ\n";
    if (synthesized & QFontEngine::SynthesizedBold) {
        m_content += "0 Tr\n";
    }
    m_content += "ET\n";
}

} // namespace vendara
