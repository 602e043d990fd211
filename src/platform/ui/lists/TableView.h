#pragma once

#include "platform/ui/lists/SwipeActions.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <optional>

class QPushButton;

namespace vendara {

struct IndexPath {
    int section = 0;
    int row = 0;
    bool operator==(const IndexPath &) const = default;
    bool operator<(const IndexPath &other) const {
        return section != other.section ? section < other.section : row < other.row;
    }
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
    // A tap on a selected row of a table that allows several selected rows.
    virtual void didDeselectRow(const IndexPath &) {}
    // How the cell shows whether its row is selected: asked whenever a row is made or reused
    // and whenever its selection changes, so a reused cell never keeps another row's mark.
    virtual void setCellSelected(QWidget * /*cell*/, const IndexPath &, bool /*selected*/) {}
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
// tap and can reveal swipe actions on either side. Only the rows in and near the visible part
// exist as widgets; rows whose cells carry a reuse identifier are kept and handed back for the
// rows that come into sight, so a long list lists, reloads and scrolls at the cost of what
// shows.
class TableView : public QScrollArea {
    Q_OBJECT
public:
    enum class Style { Plain, InsetGrouped };
    enum class Edge { Leading, Trailing };
    // Where a row lands in the visible part when scrolled to.
    enum class ScrollPosition { None, Top, Middle, Bottom };

    explicit TableView(Style style = Style::Plain, QWidget *parent = nullptr);

    Style style() const { return m_style; }
    void setDataSource(TableViewDataSource *dataSource) { m_dataSource = dataSource; }
    void setDelegate(TableViewDelegate *delegate) { m_delegate = delegate; }

    // Every row this high, without asking the data source: frames are computed, not stored,
    // so a reload of thousands of rows costs only the rows in sight. 0 (the default) asks
    // heightForRow for each row.
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }

    void reloadData();
    // Asks the data source again for these rows only (same counts): rows not made are left
    // for when they come into sight, the others are made again. The rows lose their
    // selection.
    void reloadRows(const QList<IndexPath> &indexPaths);
    // Cells marked with a reuse identifier are kept when their row goes (on reload or when
    // scrolled far away) and handed back here, so a reload only reconfigures what shows.
    static void setReuseIdentifier(QWidget *cell, const QString &identifier);
    QWidget *dequeueReusableCell(const QString &identifier);
    int numberOfSections() const { return m_sections.size(); }
    int numberOfRows(int section) const;
    // The row's widget (made now if the row was not), or nullptr.
    QWidget *cellForRow(const IndexPath &indexPath) const;
    // The row's rectangle in the table's content (widget()).
    QRect rectForRow(const IndexPath &indexPath) const;
    // Scrolls as little as needed to show the row whole.
    void scrollToRow(const IndexPath &indexPath);
    // A short form whose rows are its own widgets (kept and printed by the screen) keeps every
    // row made and laid out, instead of only the rows near the visible part.
    void setKeepsAllRows(bool keeps) {
        m_keepsAllRows = keeps;
        makeVisibleRows();
    }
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

    // Scrolls so that the row shows at `position` (None: the least scroll that shows it),
    // as far as the content allows.
    void scrollToRow(const IndexPath &indexPath, ScrollPosition position, bool animated);

    // What a tap on the row does: the row becomes selected and the delegate's didSelectRow is
    // called; in a table allowing several selected rows a tap on a selected row deselects it
    // and calls didDeselectRow instead.
    void selectRow(const IndexPath &indexPath);
    // Selection without the delegate being told. With single selection, selecting a row
    // deselects the others. A reload forgets the selection of the rows it reloads.
    void setAllowsMultipleSelection(bool allows) { m_multipleSelection = allows; }
    bool allowsMultipleSelection() const { return m_multipleSelection; }
    void setRowSelected(const IndexPath &indexPath, bool selected);
    bool isRowSelected(const IndexPath &indexPath) const;
    // In order of section and row.
    QList<IndexPath> indexPathsForSelectedRows() const { return m_selection; }
    // The first selected row, or nullopt.
    std::optional<IndexPath> indexPathForSelectedRow() const {
        return m_selection.isEmpty() ? std::nullopt : std::optional<IndexPath>(m_selection.first());
    }

    // Swipe actions, as a swipe on the row would reveal them.
    bool showSwipeActions(const IndexPath &indexPath, Edge edge);
    void hideSwipeActions();
    QList<QPushButton *> swipeActionButtons() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TableRow;
    struct Section {
        QString header;
        QWidget *headerLabel = nullptr; // the title, or the data source's header view
        bool ownHeader = false;         // headerLabel came from the data source
        int headerHeight = 0;
        QWidget *footer = nullptr;
        int footerHeight = 0;
        int rowCount = 0;
        int rowsTop = 0;             // in the content
        QHash<int, TableRow *> made; // the rows that exist as widgets
        QList<QRect> rowFrames;      // in the content; empty with a fixed row height
    };

    void layoutRows();
    bool isValid(const IndexPath &indexPath) const;
    QRect frameOf(const Section &section, int row) const;
    TableRow *row(int section, int row) const;
    TableRow *madeRow(const IndexPath &indexPath) const;
    void makeVisibleRows();
    void releaseRow(TableRow *row);
    void showSelection(const IndexPath &indexPath);
    std::optional<SwipeActionsConfiguration> swipeActions(const IndexPath &indexPath, Edge edge);
    void rowOpened(TableRow *row);

    Style m_style;
    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    QWidget *m_content;
    QPointer<QWidget> m_background;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_footer;
    QList<Section> m_sections;
    // Rows kept for reuse with their cells, by the cells' reuse identifier; a dequeued cell's
    // row waits in m_dequeued until the data source hands the cell back.
    QHash<QString, QList<TableRow *>> m_reusable;
    QHash<const QWidget *, TableRow *> m_dequeued;
    QList<IndexPath> m_selection; // sorted
    QPointer<TableRow> m_openRow;
    QColor m_rowBackground;
    int m_rowHeight = 0;
    bool m_keepsAllRows = false;
    int m_rowLeft = 0;
    int m_rowWidth = 0;
    bool m_separators = true;
    bool m_multipleSelection = false;
};

} // namespace vendara
