#pragma once

#include <QByteArray>

namespace vendara {

// Qt's PDF writer embeds subsets of its fonts and tags the subset's name in the font
// descriptor ("/FontName /QABAAA+DejaVuSans") but not in the font dictionaries that name it
// ("/BaseFont /DejaVuSans"). A subset's BaseFont must carry the same tag: readers and
// preflight tools (pdffonts) otherwise take the font for a whole one, and a printer may
// substitute its own font of that name for the embedded glyphs. Returns `pdf` with the tag
// added to every BaseFont that names exactly one tagged subset, the cross-reference table
// moved to match; `pdf` unchanged when it has no classic cross-reference table or nothing to
// tag.
QByteArray tagSubsetFontNames(const QByteArray &pdf);

} // namespace vendara
