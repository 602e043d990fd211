#pragma once

#include "platform/ui/lists/TableView.h"

#include <QLabel>
#include <QWidget>

namespace vendara {

class ImageView;

// A row of the exercise chooser: the tick, the exercise's thumbnail and its name. The tick
// shows its highlighted picture exactly while the table marks the row.
class ExerciseCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 76;

    explicit ExerciseCell(QWidget *parent = nullptr);

    ImageView *selectionImageView() const { return m_selectionImage; }
    ImageView *thumbnailImageView() const { return m_thumbnail; }
    QLabel *nameLabel() const { return m_name; }

    bool isTickHighlighted() const { return m_highlighted; }
    // The resource picture of the thumbnail, or none for the empty name.
    void setThumbnailName(const QString &name);
    QString thumbnailName() const { return m_thumbnailName; }

    void setSelected(bool selected);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ImageView *m_selectionImage;
    ImageView *m_thumbnail;
    QLabel *m_name;
    QString m_thumbnailName;
    bool m_highlighted = false;
};

} // namespace vendara
