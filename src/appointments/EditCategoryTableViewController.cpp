/*
 * Builds a popover that lists the appointment categories, one row per category, each with an icon,
 * a name and a selection mark. The row index serves as the category code. Cancel and Save in the
 * title bar both dismiss the popover. Only Save then writes the chosen row to the appointment's
 * `case_category` field in the store. `selectedObject` has to be set before the popover appears so
 * that its current category is preselected.
 */
#include "appointments/EditCategoryTableViewController.h"

#include "appointments/AppointmentCategories.h"
#include "appointments/AppointmentPresentation.h"
#include "model/DocumentStore.h"
#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "views/PopoverChrome.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vendara {

EditCategoryCell::EditCategoryCell(int code, const QString &name, QWidget *parent)
    : QWidget(parent)
    , selectionImage(new ImageView(this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(16);
    auto *image = new ImageView(Assets::image(categoryImageName(code), {}), this);
    image->setContentMode(ImageView::ContentMode::AspectFit);
    image->setFixedSize(32, 32);
    layout->addWidget(image);
    auto *label = new QLabel(name, this);
    label->setFont(Theme::font(17));
    Style::setLook(label, "labelText");
    layout->addWidget(label, 1);
    selectionImage->setContentMode(ImageView::ContentMode::AspectFit);
    selectionImage->setFixedSize(28, 28);
    layout->addWidget(selectionImage);
    setSelected(false, false);
}

// The animation flag is ignored; the mark image switches at once.
void EditCategoryCell::setSelected(bool selected, bool) {
    m_selected = selected;
    selectionImage->setImage(Assets::image(
        selected ? QStringLiteral("cellSelected") : QStringLiteral("cellDeselected"), {}));
}

EditCategoryTableViewController::EditCategoryTableViewController(DocumentStore &store,
                                                                 QWidget *parent)
    : ViewController(parent)
    , dataBase(store)
    , tableView(new TableView(TableView::Style::Plain, this))
    , cancelButton(popoverButton(tr("Cancel"), false))
    , saveButton(popoverButton(tr("Save"), true)) {
    // The tag is the only thing `saveCategory` uses to tell Save (1) from Cancel (0).
    cancelButton->setProperty("tag", 0);
    saveButton->setProperty("tag", 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(popoverTitleBar(tr("Case Category"), cancelButton, saveButton, this));
    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    layout->addWidget(tableView, 1);
    for (QPushButton *button : {cancelButton, saveButton}) {
        connect(button, &QPushButton::clicked, this, [this, button] { closeEditPage(button); });
    }
}

void EditCategoryTableViewController::viewDidLoad() {
    tableView->reloadData();
}

void EditCategoryTableViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Preselects the appointment's current category. With no appointment or no category, row 0 is
    // used. A stored code outside the list is ignored by `selectRow`, so nothing is marked.
    selectRow(int(selectedObject ? selectedObject->caseCategory.value_or(0) : 0), true);
}

int EditCategoryTableViewController::numberOfRows(int) {
    return int(appointmentCategoryNames().size());
}

QWidget *EditCategoryTableViewController::cellForRow(const IndexPath &indexPath) {
    auto *cell =
        new EditCategoryCell(indexPath.row, appointmentCategoryNames().value(indexPath.row));
    // Cells are built anew on each request, so the mark comes from `m_selectedRow`, not from an
    // earlier cell.
    cell->setSelected(indexPath.row == m_selectedRow, false);
    return cell;
}

void EditCategoryTableViewController::didSelectRow(const IndexPath &indexPath) {
    selectRow(indexPath.row, true);
}

void EditCategoryTableViewController::selectRow(int row, bool animated) {
    // Rejects rows outside the category list and leaves the current choice unchanged.
    if (row < 0 || row >= numberOfRows(0)) {
        return;
    }
    m_selectedRow = row;
    // Updates the marks on the existing cells instead of reloading the table.
    for (int r = 0; r < tableView->numberOfRows(0); ++r) {
        if (auto *cell = qobject_cast<EditCategoryCell *>(tableView->cellForRow({0, r}))) {
            cell->setSelected(r == row, animated);
        }
    }
}

void EditCategoryTableViewController::closeEditPage(QAbstractButton *button) {
    // The save runs in the dismissal's completion, after the popover has closed. Cancel takes the
    // same path but stops at the tag check.
    dismiss(true, [this, button] { saveCategory(button); });
}

void EditCategoryTableViewController::saveCategory(QAbstractButton *button) {
    // An appointment without an id cannot be addressed in the store, so nothing is written.
    if (button->property("tag").toInt() != 1 || !selectedObject || !selectedObject->appointmentId) {
        return;
    }
    // If no row was ever selected, category 0 is saved. If row 3 is chosen, `case_category`
    // becomes 3.
    const qint64 category = m_selectedRow >= 0 ? m_selectedRow : 0;
    dataBase.update(
        dataBase.document(QStringLiteral("appointments"), *selectedObject->appointmentId),
        {{QStringLiteral("case_category"), Value(category)}});
}

} // namespace vendara
