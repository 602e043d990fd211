#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace vendara {

// A screen that is a table: it fills itself with its TableView and answers for its rows.
class TableViewController : public ViewController,
                            public TableViewDataSource,
                            public TableViewDelegate {
    Q_OBJECT
public:
    explicit TableViewController(TableView::Style style = TableView::Style::Plain,
                                 QWidget *parent = nullptr);

    TableView *tableView() const { return m_tableView; }

    int numberOfRows(int) override { return 0; }
    QWidget *cellForRow(const IndexPath &) override { return nullptr; }

protected:
    // Loads the rows.
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TableView *m_tableView;
};

} // namespace vendara
