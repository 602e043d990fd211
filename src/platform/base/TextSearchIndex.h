#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace vendara {

// Texts folded once for "contains, ignoring case" searches, so a search per keystroke over
// thousands of names compares prepared strings instead of folding every name again.
class TextSearchIndex {
public:
    TextSearchIndex() = default;
    // A null string stands for a text that is absent: it never matches a search.
    explicit TextSearchIndex(const QStringList &texts);

    qsizetype size() const { return qsizetype(m_folded.size()); }
    // The positions of the texts that contain `text` ignoring case, in order; every position
    // for an empty text.
    std::vector<int> find(const QString &text) const;

private:
    std::vector<QString> m_folded;
};

} // namespace vendara
