#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

namespace vendara {

// A TrueType font with glyf outlines, read once from its file's bytes; PDFs take subsets of it.
class TrueTypeFont {
public:
    // The face `faceIndex` of a .ttf or .ttc file; nullptr when it is not a TrueType font
    // with glyf outlines (CFF, bitmap only, truncated or inconsistent tables).
    static std::shared_ptr<const TrueTypeFont> load(QByteArray file, int faceIndex = 0);

    int glyphCount() const { return m_glyphCount; }
    int unitsPerEm() const { return m_unitsPerEm; }
    // name table id 6 (Windows Unicode or Mac Roman record), else empty.
    QString postScriptName() const { return m_postScriptName; }
    // hmtx advance in font units (the last metric repeats past numberOfHMetrics); 0 for a
    // glyph out of range.
    int advance(quint32 glyph) const;
    // head xMin, yMin, xMax, yMax in font units, y up as in the font:
    // QRect(xMin, yMin, xMax - xMin, yMax - yMin).
    QRect boundingBox() const { return m_boundingBox; }
    int ascent() const { return m_ascent; }       // hhea ascender
    int descent() const { return m_descent; }     // hhea descender (negative)
    int capHeight() const { return m_capHeight; } // OS/2 sCapHeight from version 2, else ascent()
    qreal italicAngle() const { return m_italicAngle; } // post, in degrees
    bool isFixedPitch() const { return m_fixedPitch; }  // post isFixedPitch
    int weight() const { return m_weight; }             // OS/2 usWeightClass, 400 without OS/2

    // A TrueType file holding `glyphs` as its glyphs 0..n-1, in the order given, followed by
    // any glyph that a composite among them is built from and that is not listed (appended to
    // `glyphs`, so the caller sees the final order). The caller puts glyph 0 (.notdef) first.
    // Composite component ids are renumbered to the new order. Hinting (glyph instructions,
    // fpgm, prep, cvt) is left out: the PDF is printed and viewed at any size. Empty, with
    // `glyphs` as given, when a glyph id is out of range, listed twice or has broken data.
    QByteArray subset(std::vector<quint32> &glyphs) const;

private:
    struct Table {
        quint32 offset = 0; // from the start of the file
        quint32 length = 0;
    };

    TrueTypeFont() = default;
    const uchar *bytes() const { return reinterpret_cast<const uchar *>(m_file.constData()); }
    int leftSideBearing(quint32 glyph) const;

    QByteArray m_file;
    Table m_head, m_hhea, m_maxp, m_hmtx, m_glyf, m_post;
    std::vector<quint32> m_loca; // glyph i's data is glyf[m_loca[i], m_loca[i + 1])
    int m_glyphCount = 0;
    int m_hMetricCount = 0;
    int m_unitsPerEm = 0;
    QString m_postScriptName;
    QRect m_boundingBox;
    int m_ascent = 0;
    int m_descent = 0;
    int m_capHeight = 0;
    qreal m_italicAngle = 0;
    bool m_fixedPitch = false;
    int m_weight = 400;
};

} // namespace vendara
