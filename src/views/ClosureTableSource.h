#pragma once

#include "platform/ui/lists/TableView.h"

#include <QPointer>

#include <functional>

namespace vendara {

// The data source and delegate of a one-section table whose answers are the screen's
// functions, for screens that feed several tables or a small menu: each table gets one of
// these instead of the screen telling its tables apart. Every function may be left empty.
class ClosureTableSource : public TableViewDataSource, public TableViewDelegate {
public:
    ClosureTableSource() = default;
    ClosureTableSource(const ClosureTableSource &) = delete;
    ClosureTableSource &operator=(const ClosureTableSource &) = delete;
    // Lets go of the table it answers for, which may outlive it by a moment.
    ~ClosureTableSource() override;

    std::function<int()> rowCount;
    // The row's widget: a new one, or a cell the table hands back, filled for the row.
    std::function<QWidget *(int row)> rowCell;
    // Every row's height; AutomaticDimension asks each row's widget.
    qreal rowHeight = 44;
    std::function<void(int row)> selected;
    // A tap on a selected row of a table allowing several.
    std::function<void(int row)> deselected;
    // How a row's cell shows the table's selection.
    std::function<void(QWidget *cell, bool selected)> showSelection;
    std::function<void()> scrolled;

    // Makes this the table's data source and delegate.
    void attach(TableView *table);

    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &) override { return rowHeight; }
    void didSelectRow(const IndexPath &indexPath) override;
    void didDeselectRow(const IndexPath &indexPath) override;
    void setCellSelected(QWidget *cell, const IndexPath &indexPath, bool selected) override;
    void didScroll() override;

private:
    QPointer<TableView> m_table;
};

} // namespace vendara
