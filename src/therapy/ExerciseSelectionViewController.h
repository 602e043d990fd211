#pragma once

#include "ExerciseSelectionDelegate.h"
#include "TableHandlers.h"
#include "platform/ViewController.h"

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
    std::optional<std::vector<exerciseObjectRef>> dataSourceArray;
    std::vector<exerciseObjectRef> selectedExercises;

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
    QWidget *exerciseCell(const IndexPath &indexPath);
    void updateEmptyState();

    TableView *m_table;
    QLineEdit *m_search;
    QLabel *m_empty;
    QPushButton *m_backButton;
    TableHandlers m_rows;
};

} // namespace vendara
