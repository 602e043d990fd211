/*
 * Collects the fonts a document draws with and turns each into the PDF objects of an embedded
 * subset. sharedTrueTypeFont loads each font file face once per process under a mutex, and caches
 * failures as null. add gives each distinct font a document number. code hands out two-byte codes
 * in order of first use, with code 0 preset to glyph 0, and records each glyph's width and the
 * text it stands for; width reads the widths back while content is written. write comes last: for
 * each font it writes a Type0 font with Identity-H encoding over a CIDFontType2, plus a
 * descriptor, the subset program and a ToUnicode map.
 */
#include "platform/pdf/PdfFontSet.h"

#include "platform/pdf/TrueTypeFont.h"

#include <QFile>
#include <QMutex>
#include <QPair>

#include <cmath>

namespace vendara {

// Loaded fonts are kept for the whole process in a static hash keyed by path and face index. The
// mutex is held through loading, so two threads asking for the same face load it only once.
std::shared_ptr<const TrueTypeFont> sharedTrueTypeFont(const QString &path, int index) {
    static QMutex mutex;
    static QHash<QPair<QString, int>, std::shared_ptr<const TrueTypeFont>> fonts;
    const QMutexLocker lock(&mutex);
    const auto key = qMakePair(path, index);
    const auto found = fonts.constFind(key);
    if (found != fonts.constEnd()) {
        return *found;
    }
    std::shared_ptr<const TrueTypeFont> font;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        font = TrueTypeFont::load(file.readAll(), index);
    }
    // A font that cannot be embedded is remembered too: its text is drawn as outlines.
    fonts.insert(key, font);
    return font;
}

int PdfFontSet::add(const std::shared_ptr<const TrueTypeFont> &font) {
    // Fonts compare by pointer. The same face obtained through sharedTrueTypeFont keeps one
    // number, while an equal font loaded separately would get a second one.
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i].font == font) {
            return int(i);
        }
    }
    // font must not be null, since its advance is read here. Code 0 is bound to glyph 0 with empty
    // text, so drawing glyph 0 yields code 0 and the ToUnicode map leaves it out.
    Font added;
    added.font = font;
    added.glyphs.push_back(0);
    // Widths are in thousandths of the em: an advance of 1229 units at 2048 units per em gives
    // about 600.1.
    added.widths.push_back(qreal(font->advance(0)) * 1000 / font->unitsPerEm());
    added.texts.emplace_back();
    added.codes.insert(0, 0);
    m_fonts.push_back(std::move(added));
    return int(m_fonts.size() - 1);
}

quint16 PdfFontSet::code(int number, quint32 glyph, QStringView text) {
    Font &font = m_fonts[size_t(number)];
    const auto found = font.codes.constFind(glyph);
    if (found != font.codes.constEnd()) {
        // The first non-empty text wins. A glyph first recorded with no text, as code 0 starts,
        // takes the text of a later draw.
        QString &known = font.texts[*found];
        if (known.isEmpty()) {
            known = text.toString();
        }
        return *found;
    }
    // Two bytes per code: past 65,535 glyphs a document falls back to the missing glyph.
    if (font.glyphs.size() > 0xFFFF) {
        return 0;
    }
    // Codes follow the order of first use: the first new glyph gets code 1, because code 0 is
    // already taken.
    const auto code = quint16(font.glyphs.size());
    font.glyphs.push_back(glyph);
    font.widths.push_back(qreal(font.font->advance(glyph)) * 1000 / font.font->unitsPerEm());
    font.texts.push_back(text.toString());
    font.codes.insert(glyph, code);
    return code;
}

// There is no bounds check: number must come from add, and code must come from code for that same
// font.
qreal PdfFontSet::width(int number, quint16 code) const {
    return m_fonts[size_t(number)].widths[code];
}

namespace {

// Six capital letters that name this subset of the font, the same for the same glyphs.
QByteArray subsetTag(const std::vector<quint32> &glyphs) {
    // The hash covers the glyph list in code order with a fixed seed, so the same glyphs in the
    // same order give the same tag. Its base-26 digits pick the letters, lowest digit first.
    size_t hash = qHashBits(glyphs.data(), glyphs.size() * sizeof(quint32), 0);
    QByteArray tag(6, 'A');
    for (char &c : tag) {
        c = char('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

void appendScaled(QByteArray &out, qreal value, const TrueTypeFont &font) {
    // Converts font units to PDF glyph space, rounded to whole thousandths: 1638 units at 2048 per
    // em gives 800.
    appendPdfNumber(out, std::round(value * 1000 / font.unitsPerEm()), 0);
}

void appendHex4(QByteArray &out, uint value) {
    static const char Digits[] = "0123456789ABCDEF";
    // Writes four hex digits, high nibble first: 0x20AC writes "20AC".
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += Digits[(value >> shift) & 0xF];
    }
}

// The map from codes back to text that copying and searching read.
QByteArray toUnicodeMap(const std::vector<QString> &texts) {
    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Only codes with text are listed, so code 0 and glyphs drawn without text copy as nothing.
    std::vector<size_t> mapped;
    for (size_t code = 0; code < texts.size(); ++code) {
        if (!texts[code].isEmpty()) {
            mapped.push_back(code);
        }
    }
    // At most a hundred entries to a block.
    for (size_t start = 0; start < mapped.size(); start += 100) {
        // For example, 250 mapped codes give blocks of 100, 100 and 50, each headed by its count.
        const size_t end = std::min(mapped.size(), start + 100);
        appendPdfNumber(map, double(end - start));
        map += " beginbfchar\n";
        for (size_t i = start; i < end; ++i) {
            map += '<';
            appendHex4(map, uint(mapped[i]));
            map += "> <";
            // Text is written as UTF-16 code units, so a character outside the Basic Multilingual
            // Plane becomes its surrogate pair within one entry.
            for (const QChar c : texts[mapped[i]]) {
                appendHex4(map, c.unicode());
            }
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

} // namespace

// Fonts are written in number order, and entries gathers "/F<n> <object> 0 R " for each, for the
// shared page resources.
QByteArray PdfFontSet::write(PdfFile &file) const {
    QByteArray entries;
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        writeFont(file, m_fonts[i], int(i), entries);
    }
    return entries;
}

void PdfFontSet::writeFont(PdfFile &file, const Font &font, int number, QByteArray &entries) const {
    const TrueTypeFont &ttf = *font.font;
    // subset is handed a copy, while the tag below reads font.glyphs itself.
    std::vector<quint32> glyphs = font.glyphs;
    const QByteArray program = ttf.subset(glyphs);
    // The codes came from this font's own glyphs, so a subset can only fail on a broken file
    // that loaded; a reader then shows its own font rather than nothing.
    Q_ASSERT(!program.isEmpty());
    // The name is the six-letter tag, a '+', and the PostScript name with delimiters and spaces
    // replaced, so "Sans Bold" becomes "Sans-Bold".
    QByteArray name = subsetTag(font.glyphs) + '+';
    QByteArray postScript = ttf.postScriptName().toLatin1();
    if (postScript.isEmpty()) {
        postScript = "Font" + QByteArray::number(number);
    }
    for (const char c : std::as_const(postScript)) {
        // Name syntax: no delimiters or white space.
        name += (c > ' ' && c < 127 && !QByteArrayView("()<>[]{}/%#").contains(c)) ? c : '-';
    }

    // All five numbers are reserved up front, so that each object can refer to objects written
    // after it.
    const int type0 = file.reserve();
    const int cidFont = file.reserve();
    const int descriptor = file.reserve();
    const int fontFile = file.reserve();
    const int toUnicode = file.reserve();

    appendPdfResource(entries, "F", number, type0);

    QByteArray body = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                      " /Encoding /Identity-H /DescendantFonts [";
    appendPdfNumber(body, cidFont);
    body += " 0 R] /ToUnicode ";
    appendPdfNumber(body, toUnicode);
    body += " 0 R >>";
    file.write(type0, body);

    body = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
           " /FontDescriptor ";
    appendPdfNumber(body, descriptor);
    // "/W [0 [w0 w1 ...]]" gives one width per consecutive code starting at 0, in thousandths of
    // the em, recomputed from the font's advances.
    body += " 0 R /CIDToGIDMap /Identity /W [0 [";
    for (size_t code = 0; code < font.glyphs.size(); ++code) {
        appendScaled(body, ttf.advance(font.glyphs[code]), ttf);
        body += ' ';
    }
    body += "]] >>";
    file.write(cidFont, body);

    const QRect box = ttf.boundingBox();
    // The descriptor's metrics are scaled to thousandths like the widths. Flag 4 is Symbolic, and
    // 1 is added for FixedPitch.
    body = "<< /Type /FontDescriptor /FontName /" + name + " /Flags ";
    // Symbolic: the glyphs are chosen by code, not by a standard encoding.
    appendPdfNumber(body, ttf.isFixedPitch() ? 5 : 4);
    body += " /FontBBox [";
    appendScaled(body, box.left(), ttf);
    body += ' ';
    appendScaled(body, box.top(), ttf);
    body += ' ';
    // Left plus width and top plus height give the far corner, so the box lists its two opposite
    // corners.
    appendScaled(body, box.left() + box.width(), ttf);
    body += ' ';
    appendScaled(body, box.top() + box.height(), ttf);
    body += "] /ItalicAngle ";
    appendPdfNumber(body, ttf.italicAngle(), 2);
    body += " /Ascent ";
    appendScaled(body, ttf.ascent(), ttf);
    body += " /Descent ";
    appendScaled(body, ttf.descent(), ttf);
    body += " /CapHeight ";
    appendScaled(body, ttf.capHeight(), ttf);
    // Readers only estimate with it; from the weight as type designers' tables put it.
    body += " /StemV ";
    // Weight 400 gives 50 + (400 / 65)², which is about 87.87.
    appendPdfNumber(body, 50 + std::pow(ttf.weight() / 65.0, 2));
    if (!program.isEmpty()) {
        body += " /FontFile2 ";
        appendPdfNumber(body, fontFile);
        body += " 0 R";
    }
    body += " >>";
    file.write(descriptor, body);

    // /Length1 is the size of the font program before compression, since writeStream deflates it.
    QByteArray length = " /Length1 ";
    appendPdfNumber(length, double(program.size()));
    file.writeStream(fontFile, length, program);
    // The ToUnicode stream needs no dictionary entries besides its length and filter.
    file.writeStream(toUnicode, QByteArray(), toUnicodeMap(font.texts));
}

} // namespace vendara
