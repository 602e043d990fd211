#pragma once

#include "platform/ui/lists/TableView.h"

#include <functional>

namespace vendara {

// The data source and delegate of one table of a screen that shows several: the screen
// fills in the functions, so each table answers for itself.
class TableHandlers : public TableViewDataSource, public TableViewDelegate {
public:
    std::function<int()> rowCount;
    std::function<QWidget *(const IndexPath &)> cell;
    qreal rowHeight = 52;
    std::function<void(const IndexPath &)> selected;
    std::function<void(const IndexPath &)> deselected;
    std::function<void()> scrolled;
    // How a row's cell shows the table's selection.
    std::function<void(QWidget *cell, bool selected)> showSelection;

    // Connects the table to these handlers.
    void attach(TableView *table) {
        table->setDataSource(this);
        table->setDelegate(this);
    }

    int numberOfRows(int) override { return rowCount ? qMax(0, rowCount()) : 0; }
    QWidget *cellForRow(const IndexPath &indexPath) override {
        return cell ? cell(indexPath) : nullptr;
    }
    qreal heightForRow(const IndexPath &) override { return rowHeight; }
    void didSelectRow(const IndexPath &indexPath) override {
        if (selected) {
            selected(indexPath);
        }
    }
    void didDeselectRow(const IndexPath &indexPath) override {
        if (deselected) {
            deselected(indexPath);
        }
    }
    void setCellSelected(QWidget *cell, const IndexPath &, bool selected) override {
        if (showSelection && cell) {
            showSelection(cell, selected);
        }
    }
    void didScroll() override {
        if (scrolled) {
            scrolled();
        }
    }
};

} // namespace vendara
