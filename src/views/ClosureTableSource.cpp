/*
 * Forwards each table question to the matching function member, and answers zero rows, no cell or
 * nothing when that function is empty. attach makes it both data source and delegate, and the
 * destructor undoes both while the table still exists.
 */
#include "views/ClosureTableSource.h"

namespace vendara {

ClosureTableSource::~ClosureTableSource() {
    // m_table is a QPointer, so a table already destroyed is not touched.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

void ClosureTableSource::attach(TableView *table) {
    m_table = table;
    table->setDataSource(this);
    table->setDelegate(this);
}

int ClosureTableSource::numberOfRows(int) {
    // A negative count is answered as zero.
    return rowCount ? qMax(0, rowCount()) : 0;
}

QWidget *ClosureTableSource::cellForRow(const IndexPath &indexPath) {
    return rowCell ? rowCell(indexPath.row) : nullptr;
}

void ClosureTableSource::didSelectRow(const IndexPath &indexPath) {
    if (selected) {
        selected(indexPath.row);
    }
}

void ClosureTableSource::didDeselectRow(const IndexPath &indexPath) {
    if (deselected) {
        deselected(indexPath.row);
    }
}

void ClosureTableSource::setCellSelected(QWidget *cell, const IndexPath &, bool isSelected) {
    // A null cell is never passed on.
    if (showSelection && cell) {
        showSelection(cell, isSelected);
    }
}

void ClosureTableSource::didScroll() {
    if (scrolled) {
        scrolled();
    }
}

} // namespace vendara
