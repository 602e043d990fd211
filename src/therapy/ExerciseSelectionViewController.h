#pragma once

#include "platform/base/TextSearchIndex.h"
#include "platform/ui/ViewController.h"
#include "therapy/ExerciseSelectionDelegate.h"
#include "views/ClosureTableSource.h"

#include <QPointer>

#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QLabel;

namespace vendara {

class TableView;

// The exercise chooser: the whole catalogue, searchable by name, with a tick per exercise.
// Whichever way it is left, the ticked exercises go back to its selection delegate.
class ExerciseSelectionViewController : public ViewController {
    Q_OBJECT
public:
    explicit ExerciseSelectionViewController(QWidget *parent = nullptr);

    // The plan that receives the ticked list (an ExerciseSelectionDelegate); a guarded pointer,
    // so a plan already gone is not called.
    QPointer<QObject> selectionDelegate;
    std::optional<std::vector<exerciseObjectRef>> exerciseList;
    // The catalogue entries shown, after search, as positions in exerciseList: a keystroke
    // filters positions instead of copying the catalogue.
    std::optional<std::vector<int>> dataSourceArray;
    std::vector<exerciseObjectRef> selectedExercises;

    // The exercise shown in a row of the list.
    exerciseObjectRef exerciseAt(int row) const;

    TableView *exerciseTableView() const { return m_table; }
    QLineEdit *searchBar() const { return m_search; }
    QPushButton *backButton() const { return m_backButton; }

    void searchBarTextDidChange(const QString &text);
    void back();

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *exerciseCell(int row);
    void updateEmptyState();

    TableView *m_table;
    QLineEdit *m_search;
    QLabel *m_empty;
    QPushButton *m_backButton;
    ClosureTableSource m_rows;
    // exerciseList's names, folded once when the list loads.
    TextSearchIndex m_names;
};

} // namespace vendara
