#pragma once

#include "SwipeActions.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

#include <optional>

class QPushButton;

namespace vendara {

struct IndexPath {
    int section = 0;
    int row = 0;
    bool operator==(const IndexPath &) const = default;
};

inline size_t qHash(const IndexPath &path, size_t seed = 0) {
    return qHashMulti(seed, path.section, path.row);
}

// A row widget that shows the table's selection mark itself (a tick, a tinted background).
class SelectableCell {
public:
    virtual ~SelectableCell() = default;
    virtual void setSelected(bool selected, bool animated) = 0;
};

class TableViewDataSource {
public:
    // A row height that asks the row's widget (its height for the row's width).
    static constexpr qreal AutomaticDimension = -1;

    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections() { return 1; }
    virtual int numberOfRows(int section) = 0;
    // A new widget for the row; the table owns it.
    virtual QWidget *cellForRow(const IndexPath &indexPath) = 0;
    virtual qreal heightForRow(const IndexPath &) { return 44; }
    virtual QString titleForHeader(int) { return {}; }
    // A section's own header or footer view (the table owns it) at the given height; without
    // a header view the title above is shown.
    virtual QWidget *viewForHeader(int) { return nullptr; }
    virtual qreal heightForHeader(int) { return 0; }
    virtual QWidget *viewForFooter(int) { return nullptr; }
    virtual qreal heightForFooter(int) { return 0; }
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRow(const IndexPath &) {}
    // Only with selection marks (TableView::setSelectionMode): the mark of a tapped row was
    // taken away.
    virtual void didDeselectRow(const IndexPath &) {}
    // The rows moved under the viewport (by touch, wheel or code).
    virtual void didScroll() {}
    virtual std::optional<SwipeActionsConfiguration> leadingSwipeActions(const IndexPath &) {
        return std::nullopt;
    }
    virtual std::optional<SwipeActionsConfiguration> trailingSwipeActions(const IndexPath &) {
        return std::nullopt;
    }
};

class TableRow;

// A list of rows in sections, scrolled by touch with kinetic scrolling. Rows are selected by a
// tap and can reveal swipe actions on either side.
class TableView : public QScrollArea {
    Q_OBJECT
public:
    enum class Style { Plain, InsetGrouped };
    enum class Edge { Leading, Trailing };
    // Selection marks the table keeps. None (the default): a tap only reports didSelectRow.
    // Single: a tap marks the row alone. Multiple: a tap on an unmarked row marks it, a tap
    // on a marked row unmarks it and reports didDeselectRow. Reloading a row forgets its mark.
    enum class SelectionMode { None, Single, Multiple };
    enum class ScrollPosition { None, Top, Middle };

    explicit TableView(Style style = Style::Plain, QWidget *parent = nullptr);

    Style style() const { return m_style; }
    void setDataSource(TableViewDataSource *dataSource) { m_dataSource = dataSource; }
    void setDelegate(TableViewDelegate *delegate) { m_delegate = delegate; }

    void reloadData();
    // Asks the data source again for these rows only (same counts): rows not made are left
    // for when they come into sight, the others are made again.
    void reloadRows(const QList<IndexPath> &indexPaths);
    // Cells marked with a reuse identifier are kept when their row goes (on reload or when
    // scrolled far away) and handed back here, so a reload only reconfigures what shows.
    static void setReuseIdentifier(QWidget *cell, const QString &identifier);
    QWidget *dequeueReusableCell(const QString &identifier);
    int numberOfSections() const { return m_sections.size(); }
    int numberOfRows(int section) const;
    // The row's widget, or nullptr.
    QWidget *cellForRow(const IndexPath &indexPath) const;
    // The row's rectangle in the table's content.
    QRect rectForRow(const IndexPath &indexPath) const;
    // A section's header and footer views (title headers included), or nullptr.
    QWidget *headerView(int section) const;
    QWidget *footerView(int section) const;
    std::optional<IndexPath> indexPathForCell(const QWidget *cell) const;

    // Shown behind the rows and not scrolled; owned by the table.
    void setBackgroundView(QWidget *view);
    QWidget *backgroundView() const { return m_background; }
    void setTableHeaderView(QWidget *view);
    void setTableFooterView(QWidget *view);
    QWidget *tableFooterView() const { return m_footer; }
    void setRowBackground(const QColor &color);
    void setSeparatorsVisible(bool visible);

    // What a tap on the row does: the delegate's didSelectRow (and the marks, above).
    void selectRow(const IndexPath &indexPath);

    void setSelectionMode(SelectionMode mode) { m_selectionMode = mode; }
    SelectionMode selectionMode() const { return m_selectionMode; }
    // Marks or unmarks a row from code; the delegate is not told.
    void selectRow(const IndexPath &indexPath, bool animated, ScrollPosition position);
    void deselectRow(const IndexPath &indexPath, bool animated);
    bool isRowSelected(const IndexPath &indexPath) const {
        return m_selectedRows.contains(indexPath);
    }
    // The first marked row in table order, or nullopt.
    std::optional<IndexPath> indexPathForSelectedRow() const;
    QList<IndexPath> indexPathsForSelectedRows() const; // in table order
    void scrollToRow(const IndexPath &indexPath, ScrollPosition position, bool animated);

    // Swipe actions, as a swipe on the row would reveal them.
    bool showSwipeActions(const IndexPath &indexPath, Edge edge);
    void hideSwipeActions();
    QList<QPushButton *> swipeActionButtons() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TableRow;
    void layoutRows();
    TableRow *row(int section, int row) const;
    void makeVisibleRows();
    void releaseRow(TableRow *row);
    std::optional<SwipeActionsConfiguration> swipeActions(const IndexPath &indexPath, Edge edge);
    void rowOpened(TableRow *row);
    void setMark(const IndexPath &indexPath, bool selected, bool animated);
    QRect rowFrame(const IndexPath &indexPath) const;

    struct Section {
        QString header;
        QWidget *headerLabel = nullptr; // the title, or the data source's header view
        bool ownHeader = false;         // headerLabel came from the data source
        int headerHeight = 0;
        QWidget *footer = nullptr;
        int footerHeight = 0;
        QList<TableRow *> rows; // nullptr: not made (far from the visible part)
        QList<QRect> rowFrames; // in the content
    };

    Style m_style;
    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    QWidget *m_content;
    QPointer<QWidget> m_background;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_footer;
    QList<Section> m_sections;
    QHash<QString, QList<QPointer<QWidget>>> m_reusable;
    QPointer<TableRow> m_openRow;
    QColor m_rowBackground;
    bool m_separators = true;
    SelectionMode m_selectionMode = SelectionMode::None;
    QSet<IndexPath> m_selectedRows;
};

} // namespace vendara
