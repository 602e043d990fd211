/*
 * Tests TrueTypeFont against real DejaVu files read from a system folder, skipping when they are
 * absent. It compares metrics with what QRawFont reports and reads fields altered in a copy of the
 * bytes. It checks that subsets draw and measure like the source and are well formed table by
 * table. It also covers faces of a collection and the refusal of broken fonts and glyph lists.
 * Small helpers read and write big-endian numbers, walk the table directory and the loca table,
 * and build a collection from single faces, so each case patches exactly the bytes it means.
 */
#include "platform/pdf/TrueTypeFont.h"

#include <QFile>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QRawFont>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace vendara;

namespace {

const QString fontFolder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
// At a pixel size of the em, FreeType's outlines and advances are in font units.
constexpr qreal emPixels = 2048;

QByteArray readFont(const QString &name) {
    QFile file(fontFolder + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads an unsigned 16-bit big-endian value at `at`; the caller keeps at + 1 inside the array.
quint32 be16(const QByteArray &bytes, qsizetype at) {
    return quint32(uchar(bytes[at])) << 8 | uchar(bytes[at + 1]);
}

// Two be16 reads, high half first: bytes 00 01 00 00 give 0x00010000.
quint32 be32(const QByteArray &bytes, qsizetype at) {
    return be16(bytes, at) << 16 | be16(bytes, at + 2);
}

// Writes the low 16 bits of value, high byte first; any higher bits are dropped by the char casts.
void setBe16(QByteArray &bytes, qsizetype at, quint32 value) {
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value);
}

void setBe32(QByteArray &bytes, qsizetype at, quint32 value) {
    setBe16(bytes, at, value >> 16);
    setBe16(bytes, at + 2, value & 0xFFFF);
}

// One directory entry; in table() a record of zeros stands for a tag that is not there.
struct TableRecord {
    quint32 checksum = 0;
    quint32 offset = 0;
    quint32 length = 0;
};

// The table directory of a single-face file, by tag, in the order it lists them.
QList<QPair<QByteArray, TableRecord>> directory(const QByteArray &font) {
    // The table count sits at byte 4, and 16-byte records follow the 12-byte header, each holding
    // tag, checksum, offset and length. The third record starts at 12 + 2 × 16 = 44.
    QList<QPair<QByteArray, TableRecord>> tables;
    for (quint32 i = 0; i < be16(font, 4); ++i) {
        const qsizetype record = 12 + i * 16;
        tables.append({font.mid(record, 4),
                       {be32(font, record + 4), be32(font, record + 8), be32(font, record + 12)}});
    }
    return tables;
}

// The first record with a matching tag wins; an absent tag gives a record of zeros.
TableRecord table(const QByteArray &font, const char *tag) {
    for (const auto &[name, record] : directory(font)) {
        if (name == tag) {
            return record;
        }
    }
    return {};
}

// Where the directory's record of `tag` starts.
qsizetype recordOf(const QByteArray &font, const char *tag) {
    const auto tables = directory(font);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        if (tables[i].first == tag) {
            // Same 12 + i × 16 layout as directory(); −1 means the tag is absent.
            return 12 + i * 16;
        }
    }
    return -1;
}

// Where glyph `glyph`'s data starts in the file and how long it is.
QPair<quint32, quint32> glyphRange(const QByteArray &font, quint32 glyph) {
    // The head field at 50 chooses the loca form: 0 means 16-bit entries holding half the offset,
    // otherwise 32-bit entries. A short entry of 37 puts the glyph 74 bytes into glyf.
    const bool shortLoca = be16(font, table(font, "head").offset + 50) == 0;
    const quint32 loca = table(font, "loca").offset;
    const auto entry = [&](quint32 i) {
        return shortLoca ? be16(font, loca + i * 2) * 2 : be32(font, loca + i * 4);
    };
    // A glyph's length is the next entry minus its own, so glyph g needs entry g + 1; a length of
    // zero means no outline.
    return {table(font, "glyf").offset + entry(glyph), entry(glyph + 1) - entry(glyph)};
}

// Each glyph of `text` once, after .notdef.
std::vector<quint32> glyphsOf(const QRawFont &font, const QString &text) {
    // Glyph 0 comes first, then each other glyph once, in first-appearance order; the subset tests
    // rely on position i becoming the subset's glyph i.
    std::vector<quint32> glyphs{0};
    for (quint32 glyph : font.glyphIndexesForString(text)) {
        if (std::find(glyphs.begin(), glyphs.end(), glyph) == glyphs.end()) {
            glyphs.push_back(glyph);
        }
    }
    return glyphs;
}

// Plain Latin, Latin-1 accents (DejaVu builds them as composites) and a ligature.
const QString accentedText = QStringLiteral(u"H\u00e9llo \ufb01 \u00c4");

// Every test checks for these three files first and skips with a message otherwise.
bool haveFonts() {
    return QFile::exists(fontFolder + "DejaVuSans.ttf") &&
           QFile::exists(fontFolder + "DejaVuSans-Bold.ttf") &&
           QFile::exists(fontFolder + "DejaVuSansMono.ttf");
}

// A .ttc holding `faces`: each face's table offsets count from the collection's start.
QByteArray collectionOf(const QList<QByteArray> &faces) {
    // The header holds the tag, version 1.0 and the face count, then one 32-bit offset per face;
    // resize zero-fills those offsets until each is set.
    QByteArray ttc("ttcf\0\1\0\0", 8);
    ttc.resize(12 + faces.size() * 4, '\0');
    setBe32(ttc, 8, quint32(faces.size()));
    for (qsizetype i = 0; i < faces.size(); ++i) {
        // Each face starts where the collection currently ends. With two faces the header is 12 +
        // 8 = 20 bytes, so the first face's base is 20.
        const quint32 base = quint32(ttc.size());
        setBe32(ttc, 12 + i * 4, base);
        QByteArray face = faces[i];
        for (quint32 t = 0; t < be16(face, 4); ++t) {
            const qsizetype offset = 12 + t * 16 + 8;
            // Table offsets in a collection count from its start, so each record's offset field, 8
            // bytes into the record, is raised by base; checksums stay as they are because the
            // table bytes do not change.
            setBe32(face, offset, be32(face, offset) + base);
        }
        ttc += face;
        // Pads to a multiple of 4 so the next face starts 4-aligned; a size of 1001 becomes 1004.
        ttc.resize((ttc.size() + 3) & ~3, '\0');
    }
    return ttc;
}

} // namespace

TEST(TrueTypeFont, ReadsTheMetricsOfRealFonts) {
    if (!haveFonts()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    struct Case {
        const char *file;
        const char *postScriptName;
        int weight;
        bool fixedPitch;
    };
    const Case cases[] = {
        {"DejaVuSans.ttf", "DejaVuSans", 400, false},
        {"DejaVuSans-Bold.ttf", "DejaVuSans-Bold", 700, false},
        {"DejaVuSansMono.ttf", "DejaVuSansMono", 400, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = readFont(c.file);
        const auto font = TrueTypeFont::load(bytes);
        ASSERT_TRUE(font);
        // At a pixel size equal to the 2048 units per em, QRawFont's values are in font units, so
        // rounding compares them directly.
        const QRawFont raw(bytes, emPixels, QFont::PreferNoHinting);
        ASSERT_TRUE(raw.isValid());

        EXPECT_EQ(font->unitsPerEm(), 2048);
        EXPECT_EQ(font->unitsPerEm(), int(raw.unitsPerEm()));
        EXPECT_EQ(font->postScriptName(), QLatin1String(c.postScriptName));
        EXPECT_EQ(font->weight(), c.weight);
        EXPECT_EQ(font->isFixedPitch(), c.fixedPitch);
        EXPECT_EQ(font->italicAngle(), 0);
        EXPECT_EQ(font->ascent(), qRound(raw.ascent()));
        // QRawFont gives descent as a positive distance, and TrueTypeFont's descent is expected to
        // be its negation.
        EXPECT_EQ(font->descent(), -qRound(raw.descent()));
        // Their OS/2 tables are version 1, without a cap height.
        EXPECT_EQ(font->capHeight(), font->ascent());

        // Adds a wide letter and some that reach below the baseline to the accented text, so the
        // box is tested on more extremes.
        const std::vector<quint32> glyphs = glyphsOf(raw, accentedText + "Wgjy|");
        const QList<QPointF> advances =
            raw.advancesForGlyphIndexes(QList<quint32>(glyphs.begin(), glyphs.end()));
        const QRect box = font->boundingBox();
        for (size_t i = 0; i < glyphs.size(); ++i) {
            SCOPED_TRACE(glyphs[i]);
            EXPECT_EQ(font->advance(glyphs[i]), qRound(advances[i].x()));
            // Qt's y points down, the font's up.
            const QRectF ink = raw.pathForGlyph(glyphs[i]).boundingRect();
            EXPECT_LE(box.left(), ink.left());
            EXPECT_GE(box.left() + box.width(), ink.right());
            // The box's y grows upward while the path's grows downward, so ink top and bottom are
            // negated and swap roles: the box's lower edge must lie at or below −ink.bottom.
            EXPECT_LE(box.top(), -ink.bottom());
            EXPECT_GE(box.top() + box.height(), -ink.top());
        }
        // The last valid glyph has an advance; one past it must read as 0 rather than fail.
        EXPECT_GT(font->advance(font->glyphCount() - 1), 0);
        EXPECT_EQ(font->advance(font->glyphCount()), 0);
    }
}

// Fields that DejaVu's files hold at one value each, set otherwise in a copy.
TEST(TrueTypeFont, ReadsFieldsAsTheFileSetsThem) {
    if (!haveFonts()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    const QByteArray original = readFont("DejaVuSans.ttf");
    const auto reference = TrueTypeFont::load(original);
    ASSERT_TRUE(reference);
    struct Case {
        const char *name;
        std::function<void(QByteArray &)> change;
        std::function<void(const TrueTypeFont &)> check;
    };
    const Case cases[] = {
        {"italic angle of -12.5 degrees",
         [](QByteArray &f) {
             // post's italic angle at offset 4 is 16.16 fixed point: −12.5 × 65536 = −819200,
             // stored as its 32-bit two's complement.
             setBe32(f, table(f, "post").offset + 4, quint32(qint32(-12.5 * 65536)));
         },
         [](const TrueTypeFont &font) { EXPECT_EQ(font.italicAngle(), -12.5); }},
        {"OS/2 version 2 with a cap height",
         [](QByteArray &f) {
             // DejaVu's OS/2 is version 1, too short for the field: a longer copy at the end.
             const qsizetype record = recordOf(f, "OS/2");
             const TableRecord os2 = table(f, "OS/2");
             QByteArray longer = f.mid(os2.offset, os2.length);
             // Grows the copy to 96 zero-filled bytes and writes version 2 at 0 and 1234 at 88. It
             // then points the OS/2 record's offset and length at that copy, appended to the
             // file's end.
             longer.resize(96, '\0');
             setBe16(longer, 0, 2);
             setBe16(longer, 88, 1234);
             setBe32(f, record + 8, quint32(f.size()));
             setBe32(f, record + 12, quint32(longer.size()));
             f += longer;
         },
         [](const TrueTypeFont &font) { EXPECT_EQ(font.capHeight(), 1234); }},
        {"one long metric serves every glyph",
         [](QByteArray &f) { setBe16(f, table(f, "hhea").offset + 34, 1); },
         [&](const TrueTypeFont &font) {
             for (int glyph : {1, 2, 100, font.glyphCount() - 1}) {
                 // hhea's field at 34 set to 1 leaves one full entry in hmtx, so every glyph must
                 // take glyph 0's advance as the unaltered font reports it.
                 EXPECT_EQ(font.advance(glyph), reference->advance(0)) << glyph;
             }
         }},
        {"Mac Roman name only",
         [](QByteArray &f) {
             const quint32 name = table(f, "name").offset;
             for (quint32 i = 0; i < be16(f, name + 2); ++i) {
                 // Name records are 12 bytes each from name + 6, platform first. For platform 3
                 // the name id 6 bytes further in is overwritten, so the PostScript name must come
                 // from another platform's record and still read the same.
                 if (be16(f, name + 6 + i * 12) == 3) {
                     setBe16(f, name + 6 + i * 12 + 6, 0xFFFF); // no name id 6 any more
                 }
             }
         },
         [&](const TrueTypeFont &font) {
             EXPECT_EQ(font.postScriptName(), reference->postScriptName());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case patches a fresh copy of the original bytes.
        QByteArray bytes = original;
        c.change(bytes);
        const auto font = TrueTypeFont::load(bytes);
        ASSERT_TRUE(font);
        c.check(*font);
    }
}

// The central property: FreeType draws every glyph of a subset as the font draws it, composites
// (whose components come along, renumbered) included.
TEST(TrueTypeFont, SubsetGlyphsDrawAsInTheFont) {
    if (!haveFonts()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    for (const char *file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        SCOPED_TRACE(file);
        const QByteArray bytes = readFont(file);
        const auto font = TrueTypeFont::load(bytes);
        ASSERT_TRUE(font);
        const QRawFont raw(bytes, emPixels, QFont::PreferNoHinting);

        const std::vector<quint32> listed = glyphsOf(raw, accentedText);
        std::vector<quint32> glyphs = listed;
        // subset() may append to the vector: components of composites come after the listed
        // glyphs, which keep their places.
        const QByteArray subset = font->subset(glyphs);
        ASSERT_FALSE(subset.isEmpty());
        // The accented letters must have pulled in components, so the list must have grown.
        ASSERT_GT(glyphs.size(), listed.size()) << "no composite among the glyphs";
        EXPECT_TRUE(std::equal(listed.begin(), listed.end(), glyphs.begin()));

        const QRawFont drawn(subset, emPixels, QFont::PreferNoHinting);
        ASSERT_TRUE(drawn.isValid());
        QList<quint32> newIds;
        // In the subset, glyph i is glyphs[i] of the source.
        for (quint32 i = 0; i < glyphs.size(); ++i) {
            newIds.append(i);
        }
        const QList<QPointF> advances = drawn.advancesForGlyphIndexes(newIds);
        const QList<QPointF> originalAdvances =
            raw.advancesForGlyphIndexes(QList<quint32>(glyphs.begin(), glyphs.end()));
        for (quint32 i = 0; i < glyphs.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "glyph " << glyphs[i] << " as " << i);
            EXPECT_EQ(advances[i], originalAdvances[i]);
            const QPainterPath path = drawn.pathForGlyph(i);
            const QPainterPath expected = raw.pathForGlyph(glyphs[i]);
            // Same element count, same types and positions within 1e-3 font units at this size, so
            // outlines match point for point.
            ASSERT_EQ(path.elementCount(), expected.elementCount());
            for (int e = 0; e < path.elementCount(); ++e) {
                EXPECT_EQ(path.elementAt(e).type, expected.elementAt(e).type);
                EXPECT_NEAR(path.elementAt(e).x, expected.elementAt(e).x, 1e-3);
                EXPECT_NEAR(path.elementAt(e).y, expected.elementAt(e).y, 1e-3);
            }
        }

        // And it reads back as a font of its own, with the original's metrics.
        const auto reread = TrueTypeFont::load(subset);
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->glyphCount(), int(glyphs.size()));
        EXPECT_EQ(reread->unitsPerEm(), font->unitsPerEm());
        EXPECT_EQ(reread->boundingBox(), font->boundingBox());
        EXPECT_EQ(reread->ascent(), font->ascent());
        EXPECT_EQ(reread->descent(), font->descent());
        EXPECT_EQ(reread->isFixedPitch(), font->isFixedPitch());
        for (quint32 i = 0; i < glyphs.size(); ++i) {
            // Each advance read back by new id must equal the source's advance for the old id.
            EXPECT_EQ(reread->advance(i), font->advance(glyphs[i])) << i;
        }
    }
}

// What strict readers check and FreeType does not: the directory's search fields and order,
// every checksum, and that no hinting or character map came along.
TEST(TrueTypeFont, SubsetFileIsWellFormedAndUnhinted) {
    if (!haveFonts()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    const QByteArray bytes = readFont("DejaVuSans.ttf");
    const auto font = TrueTypeFont::load(bytes);
    ASSERT_TRUE(font);
    std::vector<quint32> glyphs =
        glyphsOf(QRawFont(bytes, emPixels), accentedText + QStringLiteral(u"\u01fa"));
    const QByteArray subset = font->subset(glyphs);
    ASSERT_FALSE(subset.isEmpty());

    const auto tables = directory(subset);
    // For the directory's search fields, power is the largest power of two not above the table
    // count. Ten tables give power 8, so 128, 3 and 160 − 128 = 32.
    const quint32 count = quint32(tables.size());
    quint32 power = 1;
    while (power * 2 <= count) {
        power *= 2;
    }
    // The sfnt version 1.0 marks TrueType outlines.
    EXPECT_EQ(be32(subset, 0), 0x00010000u);
    EXPECT_EQ(be16(subset, 6), power * 16);
    EXPECT_EQ(be16(subset, 8), quint32(std::log2(power)));
    EXPECT_EQ(be16(subset, 10), count * 16 - power * 16);

    QByteArray zeroAdjustment = subset;
    // head's field at 8 counts as zero when checksums are computed, so tables are summed from a
    // copy with it cleared.
    setBe32(zeroAdjustment, table(subset, "head").offset + 8, 0);
    const auto sum = [](const QByteArray &data, quint32 from, quint32 length) {
        // A table is summed as 32-bit big-endian words, its tail zero-padded to a multiple of 4,
        // with the unsigned total wrapping around.
        QByteArray padded = data.mid(from, length);
        padded.resize((length + 3) & ~3u, '\0');
        quint32 total = 0;
        for (qsizetype at = 0; at < padded.size(); at += 4) {
            total += be32(padded, at);
        }
        return total;
    };
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const auto &[tag, record] = tables[i];
        SCOPED_TRACE(tag.toStdString());
        if (i > 0) {
            // Tags must rise strictly, which also rules out a table listed twice.
            EXPECT_LT(tables[i - 1].first, tag);
        }
        EXPECT_LE(quint64(record.offset) + record.length, quint64(subset.size()));
        EXPECT_EQ(record.offset % 4, 0u);
        EXPECT_EQ(sum(zeroAdjustment, record.offset, record.length), record.checksum);
        // Neither the character map nor any hinting table may come along into the subset.
        EXPECT_FALSE(QByteArrayList({"cmap", "fpgm", "prep", "cvt "}).contains(tag));
    }
    const quint32 adjustment = be32(subset, table(subset, "head").offset + 8);
    // A non-zero adjustment must make the whole file sum to the fixed constant; a zero one is not
    // checked further.
    if (adjustment != 0) {
        EXPECT_EQ(sum(subset, 0, quint32(subset.size())), 0xB1B0AFBAu);
    }
    EXPECT_EQ(be16(subset, table(subset, "maxp").offset + 26), 0u); // maxSizeOfInstructions

    // DejaVu hints its glyphs; none of that is left.
    int composites = 0;
    for (quint32 g = 0; g < glyphs.size(); ++g) {
        const auto [at, length] = glyphRange(subset, g);
        // Empty glyphs have no data to check.
        if (length == 0) {
            continue;
        }
        const qint16 contours = qint16(be16(subset, at));
        if (contours >= 0) {
            // A simple glyph has a 10-byte header and one 16-bit end point per contour; the
            // instruction length after them must be 0.
            EXPECT_EQ(be16(subset, at + 10 + contours * 2), 0u) << "glyph " << g;
            continue;
        }
        ++composites;
        quint32 component = at + 10;
        quint32 flags = 0;
        // Walks components while flag 0x20 is set. Each one is 4 bytes of flags and glyph index,
        // then 4 or 2 bytes of arguments by bit 1, then 2, 4 or 8 more by bits 0x08, 0x40 or 0x80.
        // Flag 0x0100 must be clear, and each glyph index must fall inside the subset.
        do {
            flags = be16(subset, component);
            EXPECT_EQ(flags & 0x0100, 0u) << "glyph " << g;
            EXPECT_LT(be16(subset, component + 2), glyphs.size());
            component += 4 + (flags & 1 ? 4 : 2) +
                         (flags & 0x08   ? 2
                          : flags & 0x40 ? 4
                          : flags & 0x80 ? 8
                                         : 0);
        } while (flags & 0x20);
        // The walk must end within the glyph's own data.
        EXPECT_LE(component, at + length);
    }
    // At least one composite must have been walked, or the loop proved nothing.
    EXPECT_GT(composites, 0);
}

TEST(TrueTypeFont, SubsetLeavesOutUnusedGlyphs) {
    if (!haveFonts()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    const QByteArray bytes = readFont("DejaVuSans.ttf");
    const auto font = TrueTypeFont::load(bytes);
    ASSERT_TRUE(font);
    std::vector<quint32> glyphs = glyphsOf(
        QRawFont(bytes, emPixels), QStringLiteral("Sphinx of black quartz, judge my VOW: 2025!"));
    // The sentence must yield at least 35 glyphs, .notdef included.
    ASSERT_GE(glyphs.size(), 35u);
    const QByteArray subset = font->subset(glyphs);
    ASSERT_FALSE(subset.isEmpty());
    // An upper bound of 16 KiB on the subset's size.
    EXPECT_LT(subset.size(), 16 * 1024);
}

TEST(TrueTypeFont, FacesOfACollection) {
    if (!haveFonts()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    const QByteArray ttc =
        collectionOf({readFont("DejaVuSans.ttf"), readFont("DejaVuSans-Bold.ttf")});
    // The face index picks a collection entry; 2 is past the two faces, and −1 must be refused
    // too.
    const auto regular = TrueTypeFont::load(ttc, 0);
    const auto bold = TrueTypeFont::load(ttc, 1);
    ASSERT_TRUE(regular);
    ASSERT_TRUE(bold);
    EXPECT_EQ(regular->postScriptName(), QStringLiteral("DejaVuSans"));
    EXPECT_EQ(bold->postScriptName(), QStringLiteral("DejaVuSans-Bold"));
    EXPECT_FALSE(TrueTypeFont::load(ttc, 2));
    EXPECT_FALSE(TrueTypeFont::load(ttc, -1));

    // Glyph ids are read from the bold file alone and used for face 1, whose tables sit at rebased
    // offsets.
    std::vector<quint32> glyphs =
        glyphsOf(QRawFont(readFont("DejaVuSans-Bold.ttf"), emPixels), accentedText);
    const QByteArray subset = bold->subset(glyphs);
    EXPECT_TRUE(QRawFont(subset, emPixels).isValid());
}

TEST(TrueTypeFont, RejectsWhatIsNotAWholeTrueTypeFont) {
    if (!haveFonts()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    const QByteArray font = readFont("DejaVuSans.ttf");
    QByteArray noise(4096, '\0');
    // A fixed seed gives the same noise on every run.
    QRandomGenerator random(20250101);
    for (char &byte : noise) {
        byte = char(random.bounded(256));
    }
    struct Case {
        const char *name;
        std::function<QByteArray()> bytes;
    };
    const Case cases[] = {
        {"empty", [] { return QByteArray(); }},
        {"random bytes", [&] { return noise; }},
        {"first 1000 bytes", [&] { return font.left(1000); }},
        {"all but the last byte", [&] { return font.chopped(1); }},
        {"directory only", [&] { return font.left(12 + be16(font, 4) * 16); }},
        {"CFF outlines",
         [&] {
             QByteArray f = font;
             // Replacing the first four bytes with the CFF tag marks the outlines as CFF.
             f.replace(0, 4, "OTTO");
             return f;
         }},
        {"no glyf table",
         [&] {
             QByteArray f = font;
             // Renaming the record's tag leaves no table found under "glyf".
             f.replace(recordOf(f, "glyf"), 4, "glyF");
             return f;
         }},
        {"loca past the glyf table",
         [&] {
             QByteArray f = font;
             const quint32 loca = table(f, "loca").offset;
             const quint32 end = table(f, "glyf").length;
             // Entry 4 is set past glyf's length: in short form, end / 2 + 1 reads back as end +
             // 2; in long form, it is end + 4.
             if (be16(f, table(f, "head").offset + 50) == 0) {
                 setBe16(f, loca + 4 * 2, end / 2 + 1);
             } else {
                 setBe32(f, loca + 4 * 4, end + 4);
             }
             return f;
         }},
        {"loca running backwards",
         [&] {
             QByteArray f = font;
             const quint32 loca = table(f, "loca").offset;
             if (be16(f, table(f, "head").offset + 50) == 0) {
                 // Entry 4 set to 0, below the entries before it.
                 setBe16(f, loca + 4 * 2, 0);
             } else {
                 setBe32(f, loca + 4 * 4, 0);
             }
             return f;
         }},
        {"no long metrics",
         [&] {
             QByteArray f = font;
             setBe16(f, table(f, "hhea").offset + 34, 0);
             return f;
         }},
        {"more long metrics than the hmtx table holds",
         [&] {
             QByteArray f = font;
             // Each long metric takes 4 bytes in hmtx, so length / 4 + 1 is one more than fits.
             setBe16(f, table(f, "hhea").offset + 34, table(f, "hmtx").length / 4 + 1);
             return f;
         }},
        {"a second face of a single font", [&] { return font; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the last case asks for face 1, of a file that is no collection.
        const int face = QByteArray(c.name).startsWith("a second face") ? 1 : 0;
        EXPECT_FALSE(TrueTypeFont::load(c.bytes(), face));
    }
}

TEST(TrueTypeFont, SubsetRefusesBadGlyphLists) {
    if (!haveFonts()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    const QByteArray bytes = readFont("DejaVuSans.ttf");
    const auto font = TrueTypeFont::load(bytes);
    ASSERT_TRUE(font);
    const QList<quint32> accented =
        QRawFont(bytes, emPixels).glyphIndexesForString(QStringLiteral(u"\u00c4\u00e9"));
    // value() gives 0 when the list has no entry at that index.
    const quint32 aDieresis = accented.value(0);
    const quint32 eAcute = accented.value(1);

    // é with its first component pointing past the last glyph.
    QByteArray broken = bytes;
    const auto [at, length] = glyphRange(broken, eAcute);
    ASSERT_LT(qint16(be16(broken, at)), 0) << "é is no longer a composite";
    // After the 10-byte composite header come the first component's flags at +10 and its glyph
    // index at +12; 0xFFFF is meant to point past the last glyph.
    setBe16(broken, at + 12, 0xFFFF);
    const auto brokenFont = TrueTypeFont::load(broken);
    ASSERT_TRUE(brokenFont);

    struct Case {
        const char *name;
        const TrueTypeFont *font;
        std::vector<quint32> glyphs;
    };
    // An empty list, an id equal to the glyph count, a huge id, a duplicate and a bad component
    // must all give empty output.
    const Case cases[] = {
        {"none", font.get(), {}},
        {"past the last glyph", font.get(), {0, 5, quint32(font->glyphCount())}},
        {"far past the last glyph", font.get(), {0, 0xFFFFFFFF}},
        {"listed twice", font.get(), {0, 5, 7, 5}},
        // After Ä brought in its components.
        {"component past the last glyph", brokenFont.get(), {0, aDieresis, eAcute}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<quint32> glyphs = c.glyphs;
        EXPECT_TRUE(c.font->subset(glyphs).isEmpty());
        // On failure the caller's list must come back unchanged, even after Ä's components would
        // already have been added.
        EXPECT_EQ(glyphs, c.glyphs);
    }
}
