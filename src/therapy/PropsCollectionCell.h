#pragma once

#include "platform/ui/lists/CollectionView.h"

class QLabel;
class QPushButton;

namespace vendara {

class ImageView;

// One prop of the props grid: its picture and name, a mark while the tile is selected and
// an add button carrying the tile's number.
class PropsCollectionCell : public CollectionViewCell {
    Q_OBJECT
public:
    explicit PropsCollectionCell(QWidget *parent = nullptr);

    ImageView *propImageView() const { return m_picture; }
    QLabel *nameLabel() const { return m_name; }
    ImageView *selectionIndicator() const { return m_indicator; }
    QPushButton *addButton() const { return m_add; }

    void setSelected(bool selected) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ImageView *m_picture;
    QLabel *m_name;
    ImageView *m_indicator;
    QPushButton *m_add;
};

} // namespace vendara
