#pragma once

#include "platform/ui/lists/SwipeActions.h"
#include "platform/ui/lists/TableView.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QVariantAnimation>
#include <QWidget>

class QPushButton;

namespace vendara {

// One row of a TableView: the cell, its separator, and the swipe action buttons behind it.
// The cell slides aside under the finger to show the actions of the side it was pulled from.
class TableRow : public QWidget {
public:
    TableRow(TableView *table, QWidget *parent, IndexPath indexPath, QWidget *cell);

    IndexPath indexPath() const { return m_indexPath; }
    void setIndexPath(IndexPath indexPath) { m_indexPath = indexPath; }
    // Gives the cell the row's frame now: a resize event of a hidden row may come late or,
    // for a row that keeps its size, never, and a cell must not keep a stale size.
    void setFrame(const QRect &frame);
    QWidget *cell() const { return m_cell; }
    void setShowsSeparator(bool shows) {
        m_separator = shows;
        update();
    }
    void setBackground(const QColor &color) {
        m_background = color;
        update();
    }
    QList<QPushButton *> actionButtons() const { return m_buttons; }
    bool isOpen() const { return m_offset != 0; }

    bool open(TableView::Edge edge, bool animated);
    void close(bool animated) { slideTo(0, animated); }

    // Back to a plain closed row before it waits for reuse: no swipe open or sliding, no
    // highlight, no press being followed.
    void reset();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int actionsWidth() const;
    bool prepareActions(TableView::Edge edge);
    void layoutActions();
    void perform(int index);
    void slideTo(int target, bool animated);
    void setOffset(int offset);
    void highlightBriefly();

    TableView *m_table;
    IndexPath m_indexPath;
    QWidget *m_cell;
    QWidget *m_actions;
    QList<QPushButton *> m_buttons;
    SwipeActionsConfiguration m_configuration;
    TableView::Edge m_edge = TableView::Edge::Trailing;
    QVariantAnimation m_slide;
    QColor m_background = Qt::white;
    QPoint m_pressPos;
    int m_pressOffset = 0;
    int m_offset = 0;
    bool m_tracking = false;
    bool m_swiping = false;
    bool m_highlighted = false;
    bool m_separator = true;
};

} // namespace vendara
