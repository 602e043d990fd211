/*
 * Parses one TrueType face from a font file or a collection and writes glyph subsets as standalone
 * TrueType files. load checks the sfnt header and table directory, keeps the byte ranges of the
 * tables a subset copies, and reads the whole loca into m_loca with range checks. It also gathers
 * metrics, weight, cap height, italic angle, pitch and the PostScript name, and keeps the file
 * bytes. subset copies the listed glyphs in order, appends any composite components it meets,
 * strips glyph instructions, and builds seven tables with a new directory and checksums. advance
 * and leftSideBearing serve both subset and outside callers.
 */
#include "platform/pdf/TrueTypeFont.h"

#include <array>
#include <cstring>

namespace vendara {

namespace {

quint16 u16(const uchar *p) {
    // Big-endian, like every sfnt field.
    return quint16(p[0] << 8 | p[1]);
}

qint16 s16(const uchar *p) {
    return qint16(u16(p));
}

quint32 u32(const uchar *p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

void put16(uchar *p, quint16 value) {
    p[0] = uchar(value >> 8);
    p[1] = uchar(value);
}

void put32(uchar *p, quint32 value) {
    put16(p, quint16(value >> 16));
    put16(p + 2, quint16(value));
}

constexpr quint32 tag(const char (&name)[5]) {
    return quint32(uchar(name[0])) << 24 | quint32(uchar(name[1])) << 16 |
           quint32(uchar(name[2])) << 8 | quint32(uchar(name[3]));
}

constexpr quint32 padded(quint32 length) {
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
    return (length + 3) & ~3u;
}

// Over the table's padded length: the writer zero-pads every table.
quint32 checksum(const uchar *p, quint32 length) {
    quint32 sum = 0;
    for (quint32 at = 0; at < length; at += 4) {
        // Sums big-endian 32-bit words with wraparound; the last word can read up to 3 bytes past
        // length, so the buffer must hold the zero padding.
        sum += u32(p + at);
    }
    return sum;
}

// Composite glyph component flags.
constexpr quint16 argsAreWords = 0x0001;
constexpr quint16 haveScale = 0x0008;
constexpr quint16 moreComponents = 0x0020;
constexpr quint16 haveXYScale = 0x0040;
constexpr quint16 haveTwoByTwo = 0x0080;
constexpr quint16 haveInstructions = 0x0100;

constexpr quint32 sfntTrueType = 0x00010000;
// The Apple 'true' version is accepted alongside 0x00010000.
constexpr quint32 sfntApple = tag("true");
constexpr quint32 collection = tag("ttcf");
constexpr quint32 checksumMagic = 0xB1B0AFBA;

// What a subset's post table keeps of the font's: italicAngle to isFixedPitch.
constexpr quint32 postKept = 16;

QString nameString(const uchar *p, quint32 length, bool utf16) {
    QString name;
    if (utf16) {
        name.reserve(length / 2);
        // A trailing odd byte is dropped.
        for (quint32 at = 0; at + 1 < length; at += 2) {
            name.append(QChar(u16(p + at)));
        }
    } else {
        // PostScript names are ASCII, where Mac Roman and Latin-1 agree.
        name = QString::fromLatin1(reinterpret_cast<const char *>(p), length);
    }
    return name;
}

QString postScriptNameIn(const uchar *name, quint32 length) {
    if (length < 6) {
        return {};
    }
    // The name table starts with a format, a record count and the string storage offset, followed
    // by 12-byte records.
    const quint32 count = u16(name + 2);
    const quint32 strings = u16(name + 4);
    if (6 + count * 12 > length) {
        return {};
    }
    QString mac;
    for (quint32 i = 0; i < count; ++i) {
        const uchar *record = name + 6 + i * 12;
        const quint16 platform = u16(record);
        const quint16 encoding = u16(record + 2);
        const quint32 size = u16(record + 8);
        const quint32 at = strings + u16(record + 10);
        // Name ID 6 is the PostScript name; records whose string runs past the table are skipped.
        if (u16(record + 6) != 6 || at + size > length) {
            continue;
        }
        // A Windows record wins at once; the first Mac Roman one is kept as a fallback, and an
        // empty result means neither was found.
        if (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10)) {
            return nameString(name + at, size, true);
        }
        if (platform == 1 && encoding == 0 && mac.isEmpty()) {
            mac = nameString(name + at, size, false);
        }
    }
    return mac;
}

} // namespace

std::shared_ptr<const TrueTypeFont> TrueTypeFont::load(QByteArray file, int faceIndex) {
    const quint64 fileSize = quint64(file.size());
    const uchar *data = reinterpret_cast<const uchar *>(file.constData());
    if (fileSize < 12 || faceIndex < 0) {
        return nullptr;
    }
    quint64 directory = 0;
    if (u32(data) == collection) {
        const quint64 faces = u32(data + 8);
        // Collection header: face count at byte 8, then one 4-byte directory offset per face from
        // byte 12.
        if (quint64(faceIndex) >= faces || 12 + faces * 4 > fileSize) {
            return nullptr;
        }
        directory = u32(data + 12 + faceIndex * 4);
    } else if (faceIndex != 0) {
        // A single-face file only has face 0.
        return nullptr;
    }
    if (directory + 12 > fileSize) {
        return nullptr;
    }
    // 'OTTO' (CFF outlines) and anything else that is not a TrueType face ends here.
    const quint32 version = u32(data + directory);
    if (version != sfntTrueType && version != sfntApple) {
        return nullptr;
    }
    const quint32 tableCount = u16(data + directory + 4);
    // Each directory record is 16 bytes: tag, checksum, offset and length.
    if (directory + 12 + quint64(tableCount) * 16 > fileSize) {
        return nullptr;
    }

    std::shared_ptr<TrueTypeFont> font(new TrueTypeFont);
    Table loca, name, os2;
    bool hasGlyf = false;
    for (quint32 i = 0; i < tableCount; ++i) {
        const uchar *record = data + directory + 12 + i * 16;
        const Table table{u32(record + 8), u32(record + 12)};
        // Every listed table must lie inside the file, whether or not it is kept, so the kept
        // ranges can be read up to their length.
        if (quint64(table.offset) + table.length > fileSize) {
            return nullptr;
        }
        switch (u32(record)) {
        case tag("head"):
            font->m_head = table;
            break;
        case tag("hhea"):
            font->m_hhea = table;
            break;
        case tag("maxp"):
            font->m_maxp = table;
            break;
        case tag("hmtx"):
            font->m_hmtx = table;
            break;
        case tag("loca"):
            loca = table;
            break;
        case tag("glyf"):
            font->m_glyf = table;
            hasGlyf = true;
            break;
        case tag("post"):
            font->m_post = table;
            break;
        case tag("name"):
            name = table;
            break;
        case tag("OS/2"):
            os2 = table;
            break;
        }
    }
    // A missing table has length 0 and fails these (glyf may be empty: all glyphs blank).
    // TrueType outlines come with maxp 1.0; 0.5 is for CFF.
    if (font->m_head.length < 54 || font->m_hhea.length < 36 || font->m_maxp.length < 32 ||
        u32(data + font->m_maxp.offset) != sfntTrueType || loca.length == 0 || !hasGlyf) {
        return nullptr;
    }

    const uchar *head = data + font->m_head.offset;
    // Format 0 stores halved byte offsets in 16 bits, and format 1 stores full 32-bit offsets.
    const int locaFormat = s16(head + 50);
    font->m_unitsPerEm = u16(head + 18);
    font->m_glyphCount = u16(data + font->m_maxp.offset + 4);
    if ((locaFormat != 0 && locaFormat != 1) || font->m_unitsPerEm == 0 ||
        font->m_glyphCount == 0) {
        return nullptr;
    }
    const int xMin = s16(head + 36);
    const int yMin = s16(head + 38);
    // Width and height come from xMax - xMin and yMax - yMin.
    font->m_boundingBox = QRect(xMin, yMin, s16(head + 40) - xMin, s16(head + 42) - yMin);

    const uchar *hhea = data + font->m_hhea.offset;
    font->m_ascent = s16(hhea + 4);
    font->m_descent = s16(hhea + 6);
    font->m_hMetricCount = u16(hhea + 34);
    // At least one long metric, no more than there are glyphs, and hmtx long enough to hold them;
    // trailing bearings are optional, and leftSideBearing reads 0 past them.
    if (font->m_hMetricCount == 0 || font->m_hMetricCount > font->m_glyphCount ||
        quint64(font->m_hMetricCount) * 4 > font->m_hmtx.length) {
        return nullptr;
    }

    // Read once here, so that a subset reads each glyph's range without checks.
    const quint32 entries = quint32(font->m_glyphCount) + 1;
    if (quint64(entries) * (locaFormat == 0 ? 2 : 4) > loca.length) {
        return nullptr;
    }
    font->m_loca.resize(entries);
    const uchar *offsets = data + loca.offset;
    for (quint32 i = 0; i < entries; ++i) {
        // Example: a short entry of 16 is byte offset 32.
        const quint32 offset = locaFormat == 0 ? u16(offsets + i * 2) * 2u : u32(offsets + i * 4);
        // Offsets stay inside glyf and never decrease, so every glyph's range is non-negative and
        // in bounds.
        if (offset > font->m_glyf.length || (i > 0 && offset < font->m_loca[i - 1])) {
            return nullptr;
        }
        font->m_loca[i] = offset;
    }

    // Cap height is the ascent unless an OS/2 table of version 2 or later, at least 90 bytes long,
    // gives one at byte 88.
    font->m_capHeight = font->m_ascent;
    if (os2.length >= 6) {
        const uchar *table = data + os2.offset;
        font->m_weight = u16(table + 4);
        if (u16(table) >= 2 && os2.length >= 90) {
            font->m_capHeight = s16(table + 88);
        }
    }
    if (font->m_post.length >= postKept) {
        const uchar *post = data + font->m_post.offset;
        // Fixed 16.16 value: 0xFFF40000 reads as -12.0.
        font->m_italicAngle = qint32(u32(post + 4)) / 65536.0;
        font->m_fixedPitch = u32(post + 12) != 0;
    }
    font->m_postScriptName = postScriptNameIn(data + name.offset, name.length);
    font->m_file = std::move(file);
    return font;
}

int TrueTypeFont::advance(quint32 glyph) const {
    if (glyph >= quint32(m_glyphCount)) {
        return 0;
    }
    // Glyphs past the long metrics share the last advance: with 3 long metrics, glyph 7 reads
    // metric 2.
    const quint32 metric = qMin(glyph, quint32(m_hMetricCount - 1));
    return u16(bytes() + m_hmtx.offset + metric * 4);
}

// Past the long metrics the table holds bearings alone; a table cut short of them reads 0.
int TrueTypeFont::leftSideBearing(quint32 glyph) const {
    const uchar *hmtx = bytes() + m_hmtx.offset;
    if (glyph < quint32(m_hMetricCount)) {
        return s16(hmtx + glyph * 4 + 2);
    }
    const quint32 at = quint32(m_hMetricCount) * 4 + (glyph - m_hMetricCount) * 2;
    // Example: 3 long metrics and glyph 5 give at = 12 + 2 * 2 = 16.
    return at + 2 <= m_hmtx.length ? s16(hmtx + at) : 0;
}

// glyphs lists original ids in new-id order; on success it may have grown by composite components,
// and after a glyph-data failure it is cut back to its listed length.
QByteArray TrueTypeFont::subset(std::vector<quint32> &glyphs) const {
    const size_t listed = glyphs.size();
    if (listed == 0) {
        return {};
    }
    // Each glyph's new id + 1, 0 while not in the subset: a lookup per composite component.
    std::vector<quint16> newIds(m_glyphCount, 0);
    for (size_t i = 0; i < listed; ++i) {
        // Out-of-range or duplicate ids return an empty result before anything is written.
        if (glyphs[i] >= quint32(m_glyphCount) || newIds[glyphs[i]] != 0) {
            return {};
        }
        // Example: glyphs 0, 36 and 40 set newIds[36] = 2, so glyph 36 becomes new id 1.
        newIds[glyphs[i]] = quint16(i + 1);
    }
    const auto fail = [&] {
        glyphs.resize(listed);
        return QByteArray();
    };

    const uchar *glyphData = bytes() + m_glyf.offset;
    QByteArray glyf;
    glyf.reserve(qsizetype(listed) * 128);
    std::vector<quint32> loca;
    loca.reserve(listed + 16);
    static const char zeros[4] = {};
    // glyphs grows as composites bring in their components.
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // Every glyph gets a loca entry, including empty ones, whose next offset simply repeats.
        loca.push_back(quint32(glyf.size()));
        const quint32 start = m_loca[glyphs[i]];
        const quint32 length = m_loca[glyphs[i] + 1] - start;
        if (length == 0) {
            continue;
        }
        const uchar *glyph = glyphData + start;
        const char *source = reinterpret_cast<const char *>(glyph);
        if (length < 10) {
            return fail();
        }
        const int contours = s16(glyph);
        if (contours >= 0) {
            // A simple glyph has a 10-byte header, one end point per contour, the instruction
            // length, the instructions and then the point data; example: 2 contours put the length
            // at byte 14, and 5 instruction bytes put the points at 21.
            const quint32 instructionLengthAt = 10 + quint32(contours) * 2;
            if (instructionLengthAt + 2 > length) {
                return fail();
            }
            const quint32 points = instructionLengthAt + 2 + u16(glyph + instructionLengthAt);
            if (points > length) {
                return fail();
            }
            // Copies up to the instruction length, writes a length of 0, then the flags and
            // coordinates, leaving the instructions out.
            glyf.append(source, instructionLengthAt);
            glyf.append(zeros, 2);
            glyf.append(source + points, length - points);
        } else {
            glyf.append(source, 10);
            quint32 at = 10;
            quint16 flags = 0;
            do {
                if (at + 4 > length) {
                    return fail();
                }
                flags = u16(glyph + at);
                const quint16 component = u16(glyph + at + 2);
                // Each record is flags and glyph index (4 bytes), two arguments as words (4) or
                // bytes (2), then a scale of 2, 4 or 8 bytes; example: words with an x/y scale
                // give 12.
                const quint32 size = 4 + (flags & argsAreWords ? 4 : 2) +
                                     (flags & haveScale      ? 2
                                      : flags & haveXYScale  ? 4
                                      : flags & haveTwoByTwo ? 8
                                                             : 0);
                if (at + size > length || component >= m_glyphCount) {
                    return fail();
                }
                // A new component takes the next id at the end of glyphs, so this loop copies it
                // later, along with any components of its own.
                if (newIds[component] == 0) {
                    glyphs.push_back(component);
                    newIds[component] = quint16(glyphs.size());
                }
                uchar renumbered[4];
                // The instruction flag is cleared because the composite's trailing instructions
                // are not copied.
                put16(renumbered, flags & ~haveInstructions);
                put16(renumbered + 2, quint16(newIds[component] - 1));
                glyf.append(reinterpret_cast<const char *>(renumbered), 4);
                glyf.append(source + at + 4, size - 4);
                at += size;
            } while (flags & moreComponents);
            // The composite's own instructions, if any, follow here and stay behind.
        }
        // Each glyph starts on a 4-byte boundary, which keeps short loca offsets, stored halved,
        // exact.
        glyf.append(zeros, padded(quint32(glyf.size())) - quint32(glyf.size()));
    }
    loca.push_back(quint32(glyf.size()));

    const quint32 count = quint32(glyphs.size());
    // Short loca stores offset / 2 in 16 bits, reaching at most 0xFFFF * 2 = 0x1FFFE bytes.
    const bool shortLoca = glyf.size() <= 0x1FFFE;
    enum { Glyf, Head, Hhea, Hmtx, Loca, Maxp, Post, TableCount };
    struct Out {
        quint32 tag;
        quint32 length;
        quint32 offset = 0;
    };
    // In tag order, as the directory lists them.
    std::array<Out, TableCount> tables = {{
        {tag("glyf"), quint32(glyf.size())},
        {tag("head"), 54},
        {tag("hhea"), 36},
        {tag("hmtx"), count * 4},
        {tag("loca"), (count + 1) * (shortLoca ? 2 : 4)},
        {tag("maxp"), 32},
        {tag("post"), 32},
    }};
    // A 12-byte header plus 16 bytes per table; with 7 tables, glyf starts at 124 and each later
    // table at a padded boundary.
    quint32 size = 12 + TableCount * 16;
    for (Out &table : tables) {
        table.offset = size;
        size += padded(table.length);
    }
    QByteArray file(size, '\0');
    uchar *out = reinterpret_cast<uchar *>(file.data());

    std::memcpy(out + tables[Glyf].offset, glyf.constData(), size_t(glyf.size()));

    uchar *head = out + tables[Head].offset;
    std::memcpy(head, bytes() + m_head.offset, 54);
    // checkSumAdjustment is zeroed while the table checksums are taken, and is set last.
    put32(head + 8, 0);
    // The loca format follows the choice made for this subset.
    put16(head + 50, shortLoca ? 0 : 1);

    uchar *hhea = out + tables[Hhea].offset;
    std::memcpy(hhea, bytes() + m_hhea.offset, 36);
    // numberOfHMetrics equals count, because the subset's hmtx holds one long metric per glyph.
    put16(hhea + 34, quint16(count));

    uchar *hmtx = out + tables[Hmtx].offset;
    for (quint32 i = 0; i < count; ++i) {
        // Metrics come from the original glyph; a negative bearing survives the cast to quint16 as
        // two's complement.
        put16(hmtx + i * 4, quint16(advance(glyphs[i])));
        put16(hmtx + i * 4 + 2, quint16(leftSideBearing(glyphs[i])));
    }

    uchar *locaOut = out + tables[Loca].offset;
    for (quint32 i = 0; i <= count; ++i) {
        if (shortLoca) {
            put16(locaOut + i * 2, quint16(loca[i] / 2));
        } else {
            put32(locaOut + i * 4, loca[i]);
        }
    }

    uchar *maxp = out + tables[Maxp].offset;
    std::memcpy(maxp, bytes() + m_maxp.offset, 32);
    put16(maxp + 4, quint16(count));
    put16(maxp + 26, 0); // maxSizeOfInstructions

    // Format 3: no glyph names, which a PDF never asks a font for.
    uchar *post = out + tables[Post].offset;
    put32(post, 0x00030000);
    // Copies the 12 bytes after the version; the rest of the 32 bytes stay zero.
    if (m_post.length >= postKept) {
        std::memcpy(post + 4, bytes() + m_post.offset + 4, postKept - 4);
    }

    put32(out, sfntTrueType);
    put16(out + 4, TableCount);
    quint16 searchTables = 1;
    quint16 entrySelector = 0;
    // Example: 7 tables give searchTables 4, so searchRange is 64, entrySelector 2 and rangeShift
    // 112 - 64 = 48.
    while (searchTables * 2 <= TableCount) {
        searchTables *= 2;
        ++entrySelector;
    }
    put16(out + 6, searchTables * 16);
    put16(out + 8, entrySelector);
    put16(out + 10, TableCount * 16 - searchTables * 16);
    for (int i = 0; i < TableCount; ++i) {
        uchar *record = out + 12 + i * 16;
        put32(record, tables[i].tag);
        // The checksum reads into the zero padding, which the zero-filled file already holds.
        put32(record + 4, checksum(out + tables[i].offset, tables[i].length));
        put32(record + 8, tables[i].offset);
        put32(record + 12, tables[i].length);
    }
    // With the adjustment at 0, the file sums to S; writing magic - S makes the whole file sum to
    // checksumMagic.
    put32(head + 8, checksumMagic - checksum(out, size));
    return file;
}

} // namespace vendara
