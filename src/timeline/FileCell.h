#pragma once

#include "platform/ui/lists/CollectionView.h"

class QLabel;

namespace vendara {

class ImageView;

// A picture of the timeline's file grid (its image view under tag 1) with its name below, on
// a white card with a rounded grey edge.
class FileCell : public CollectionViewCell {
public:
    FileCell();

    ImageView *image;
    QLabel *name;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vendara
