#pragma once

#include "platform/ui/lists/CollectionView.h"

class QLabel;

namespace vendara {

// A title of the timeline's strip: the tint when its page shows, grey otherwise.
class TitleCell : public CollectionViewCell {
public:
    explicit TitleCell(const QString &title);

    void setSelected(bool selected);
    // The strip's room for a title: its text and 24 points each side.
    static qreal widthFor(const QString &title);

    QLabel *label;
};

} // namespace vendara
