#pragma once

#include "model/CloudAppointmentData.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/lists/TableView.h"

class QAbstractButton;
class QPushButton;

namespace vendara {

class DocumentStore;
class ImageView;

// A category row; its selection image is highlighted while the row is the chosen one.
class EditCategoryCell : public QWidget {
    Q_OBJECT
public:
    EditCategoryCell(int code, const QString &name, QWidget *parent = nullptr);
    void setSelected(bool selected, bool animated);
    bool isSelected() const { return m_selected; }
    ImageView *selectionImage;

private:
    bool m_selected = false;
};

// Chooses the appointment's case category; writes "case_category" only on the confirming
// button.
class EditCategoryTableViewController : public ViewController,
                                        public TableViewDataSource,
                                        public TableViewDelegate {
    Q_OBJECT
public:
    explicit EditCategoryTableViewController(DocumentStore &dataBase, QWidget *parent = nullptr);

    CloudAppointmentDataRef selectedObject;
    DocumentStore &dataBase;
    TableView *tableView;
    QPushButton *cancelButton; // tag 0
    QPushButton *saveButton;   // tag 1

    // The selected row, or -1.
    int indexPathForSelectedRow() const { return m_selectedRow; }
    void selectRow(int row, bool animated);

    void closeEditPage(QAbstractButton *button);
    void saveCategory(QAbstractButton *button);

    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &) override { return 64; }
    void didSelectRow(const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    int m_selectedRow = -1;
};

} // namespace vendara
