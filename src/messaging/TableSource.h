#pragma once

#include "platform/ui/lists/TableView.h"

#include <functional>

namespace vendara {

// One table's rows from functions, for a screen that feeds two tables of one section each.
class TableSource : public TableViewDataSource {
public:
    std::function<int()> rows;
    std::function<QWidget *(int row)> cell;
    std::function<qreal(int row)> height;

    int numberOfRows(int) override { return rows ? rows() : 0; }
    QWidget *cellForRow(const IndexPath &indexPath) override {
        return cell ? cell(indexPath.row) : nullptr;
    }
    qreal heightForRow(const IndexPath &indexPath) override {
        return height ? height(indexPath.row) : 44;
    }
};

} // namespace vendara
