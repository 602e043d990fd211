/*
 * Sets up a screen whose table takes the controller as data source and delegate, loads the rows
 * when the view loads and resizes the table to fill the screen.
 */
#include "platform/ui/lists/TableViewController.h"

namespace vendara {

TableViewController::TableViewController(TableView::Style style, QWidget *parent)
    : ViewController(parent)
    , m_tableView(new TableView(style, this)) {
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

void TableViewController::viewDidLoad() {
    m_tableView->reloadData();
}

void TableViewController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    m_tableView->setGeometry(rect());
}

} // namespace vendara
