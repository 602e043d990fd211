/*
 * Folds each text once when the index is built, then scans the folded copies with one prepared
 * matcher per search.
 */
#include "platform/base/TextSearchIndex.h"

#include <QStringMatcher>

#include <numeric>

namespace vendara {

TextSearchIndex::TextSearchIndex(const QStringList &texts) {
    m_folded.reserve(size_t(texts.size()));
    for (const QString &text : texts) {
        // Null stays null rather than folding to an empty string, so find() can still skip that
        // entry.
        m_folded.push_back(text.isNull() ? QString() : text.toCaseFolded());
    }
}

std::vector<int> TextSearchIndex::find(const QString &text) const {
    std::vector<int> found;
    if (text.isEmpty()) {
        found.resize(m_folded.size());
        // With three texts, an empty search gives {0, 1, 2}.
        std::iota(found.begin(), found.end(), 0);
        return found;
    }
    const QStringMatcher matcher(text.toCaseFolded());
    for (size_t i = 0; i < m_folded.size(); ++i) {
        // For texts {"Émile", null, "emily"} and the search "EMI", only 2 matches: "émile" folds
        // with its accent and does not contain "emi".
        if (!m_folded[i].isNull() && matcher.indexIn(m_folded[i]) >= 0) {
            found.push_back(int(i));
        }
    }
    return found;
}

} // namespace vendara
