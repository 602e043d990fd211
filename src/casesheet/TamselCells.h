#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <QStringList>
#include <QWidget>

class QLabel;

namespace vendara {

class ScribbleCanvas;

// Measures of the general examination form, in points.
namespace TamselForm {
constexpr int SideInset = 24;  // left and right of every row's content
constexpr int ChipWidth = 220; // a chip's cell; the box drawn inside it is inset
constexpr int ChipHeight = 36;
} // namespace TamselForm

// One finding to tick: a rounded box with a tick square and the finding's text.
class TamselChipCell : public CollectionViewCell {
    Q_OBJECT
public:
    explicit TamselChipCell(const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

// A titled group of findings on the platform collection view: one chip prototype per item,
// named by the item number ("0", "1", ...), each with its own text; as many chips a line as
// fit in ChipWidth columns between the side insets.
class TamselChipGroup : public QWidget, public CollectionViewDataSource {
    Q_OBJECT
public:
    TamselChipGroup(const QString &title, const QStringList &chips, QWidget *parent = nullptr);

    CollectionView *collectionView() const { return m_collection; }
    QStringList chipTitles() const { return m_chips; }
    // Chips a line at `width`, and the group's height then.
    static int columns(int width);
    static int heightFor(int width, int chips);
    static constexpr int TitleTop = 2;
    static constexpr int TitleHeight = 16;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return heightFor(width, int(m_chips.size())); }
    QSize sizeHint() const override;

    int numberOfItemsInSection(CollectionView &, int) override { return int(m_chips.size()); }
    CollectionViewCell *cellForItem(CollectionView &view, const ItemIndexPath &indexPath) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList m_chips;
    QLabel *m_title;
    CollectionView *m_collection;
};

// A row of chip groups one below the other. With a fixed height each group gets an equal
// share of it; otherwise the row is as tall as its groups.
class TamselChipsRow : public QWidget {
    Q_OBJECT
public:
    TamselChipsRow(QList<TamselChipGroup *> groups, bool sharesFixedHeight,
                   QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<TamselChipGroup *> m_groups;
    bool m_sharesFixedHeight;
};

// A titled area to write in, `height` high, on a live scribble canvas.
class TamselDrawingRow : public QWidget {
    Q_OBJECT
public:
    TamselDrawingRow(const QString &title, int height, QWidget *parent = nullptr);
    ScribbleCanvas *canvas() const { return m_canvas; }
    QSize sizeHint() const override { return QSize(768, m_height); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_height;
    QLabel *m_title;
    ScribbleCanvas *m_canvas;
};

// The form's top: its title and the patient.
class TamselHeaderRow : public QWidget {
    Q_OBJECT
public:
    explicit TamselHeaderRow(QWidget *parent = nullptr);
    void configure(const QString &name, const QString &details, const QString &patientId,
                   const QString &date);

    QLabel *nameLabel;
    QLabel *detailsLabel;
    QLabel *patientIdLabel;
    QLabel *dateLabel;
};

} // namespace vendara
