/*
 * Shows the exercise catalogue as a multi-select list filtered by a search field, and hands the
 * ticked exercises back when the screen goes away. The closures in m_rows read dataSourceArray, a
 * list of positions into exerciseList, and exerciseAt is where a row becomes an exercise. Ticking
 * and unticking edit selectedExercises directly. viewDidLoad builds the name index and the first
 * rows, each keystroke replaces the positions in searchBarTextDidChange, and viewWillDisappear
 * reports selectedExercises to the delegate.
 */
#include "therapy/ExerciseSelectionViewController.h"

#include "platform/ui/Assets.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ThinScrollBar.h"
#include "platform/ui/lists/TableView.h"
#include "therapy/ExerciseCell.h"
#include "therapy/ExerciseChoice.h"
#include "therapy/TherapyCells.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vendara {

namespace {
constexpr int SearchAreaHeight = 64;
const QString ReuseIdentifier = QStringLiteral("exerciseCell");
} // namespace

ExerciseSelectionViewController::ExerciseSelectionViewController(QWidget *parent)
    : ViewController(parent)
    , m_table(new TableView(TableView::Style::Plain, this))
    , m_search(new QLineEdit(this))
    , m_empty(new QLabel(this))
    , m_backButton(makeBarButton(tr("\u2039 Plan"), QStringLiteral("back"))) {
    setObjectName(QStringLiteral("ExerciseSelectionViewController"));
    setTitle(tr("Choose Exercises"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    navigationItem().setHidesBackButton(true);
    navigationItem().setLeftBarButtonItem(m_backButton);
    connect(m_backButton, &QPushButton::clicked, this, &ExerciseSelectionViewController::back);

    m_table->setObjectName(QStringLiteral("exerciseTableView"));
    m_table->setRowBackground(Qt::white);
    m_table->setAllowsMultipleSelection(true);
    thinScrollBar(m_table);
    // Every cell comes from exerciseCell, which makes ExerciseCell objects, so this cast holds for
    // each row the table shows.
    m_rows.showSelection = [](QWidget *cell, bool selected) {
        static_cast<ExerciseCell *>(cell)->setSelected(selected);
    };

    m_search->setObjectName(QStringLiteral("searchBar"));
    m_search->setPlaceholderText(tr("Search exercises"));
    m_search->setClearButtonEnabled(true);
    m_search->setFont(Theme::font(17));
    Style::setLook(m_search, "exerciseSearchField");
    if (std::optional<Image> magnifier = Assets::image(QStringLiteral("searchIcon"))) {
        m_search->addAction(magnifier->icon(), QLineEdit::LeadingPosition);
    }
    connect(m_search, &QLineEdit::textChanged, this,
            &ExerciseSelectionViewController::searchBarTextDidChange);

    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(Theme::font(16));
    Style::setLook(m_empty, "placeholderText");
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_empty->hide();

    m_rows.rowHeight = ExerciseCell::RowHeight;
    // With no list loaded, or with a search that has no positions, the table has zero rows.
    m_rows.rowCount = [this] { return dataSourceArray ? int(dataSourceArray->size()) : 0; };
    m_rows.rowCell = [this](int row) { return exerciseCell(row); };
    // A tick appends the exercise and unticking removes only its first match, so selectedExercises
    // keeps the order in which exercises were ticked.
    m_rows.selected = [this](int row) {
        if (exerciseObjectRef exercise = exerciseAt(row)) {
            selectedExercises.push_back(std::move(exercise));
        }
    };
    m_rows.deselected = [this](int row) {
        if (const exerciseObjectRef exercise = exerciseAt(row)) {
            ExerciseChoice::removeFirst(selectedExercises, *exercise);
        }
    };
    m_rows.attach(m_table);
}

void ExerciseSelectionViewController::viewDidLoad() {
    m_table->setTableFooterView(new QWidget);
    if (exerciseList) {
        m_names = ExerciseChoice::nameIndex(*exerciseList);
        // The index is built here; searchBarTextDidChange rebuilds it only when the list's size no
        // longer matches it.
        dataSourceArray = m_names.find(QString());
    } else {
        dataSourceArray.reset();
    }
    m_table->reloadData();
    updateEmptyState();
}

QWidget *ExerciseSelectionViewController::exerciseCell(int row) {
    auto *cell = static_cast<ExerciseCell *>(m_table->dequeueReusableCell(ReuseIdentifier));
    if (!cell) {
        cell = new ExerciseCell;
        TableView::setReuseIdentifier(cell, ReuseIdentifier);
    }
    const exerciseObjectRef exercise = exerciseAt(row);
    Q_ASSERT(exercise);
    if (!exercise) {
        return cell;
    }
    cell->setThumbnailName(exercise->thumbnailUrlString.value_or(QString()));
    cell->nameLabel()->setText(exercise->exerciseName.value_or(QStringLiteral("Empty")));
    // Ticks are kept in selectedExercises, not in the rows, so a ticked exercise gets its row
    // selected again after a search reloads the table.
    if (ExerciseChoice::contains(selectedExercises, *exercise)) {
        m_table->setRowSelected({0, row}, true);
    }
    return cell;
}

exerciseObjectRef ExerciseSelectionViewController::exerciseAt(int row) const {
    // A missing list or a row outside the current positions yields nullptr. For example, with
    // positions {4, 7}, row 1 maps to exerciseList[7], or to nullptr if the list has seven entries
    // or fewer.
    if (!exerciseList || !dataSourceArray || row < 0 || row >= int(dataSourceArray->size())) {
        return nullptr;
    }
    const int position = (*dataSourceArray)[size_t(row)];
    return position < int(exerciseList->size()) ? (*exerciseList)[size_t(position)] : nullptr;
}

void ExerciseSelectionViewController::searchBarTextDidChange(const QString &text) {
    if (!exerciseList) {
        // With no catalogue, clearing the search gives no list and any text gives an empty one;
        // both show the empty-state label.
        dataSourceArray = text.isEmpty() ? std::nullopt : std::optional(std::vector<int>());
    } else {
        // A list replaced after loading with a different size gets a fresh index before it is
        // searched.
        if (m_names.size() != qsizetype(exerciseList->size())) {
            m_names = ExerciseChoice::nameIndex(*exerciseList);
        }
        dataSourceArray = m_names.find(text);
    }
    m_table->reloadData();
    updateEmptyState();
}

void ExerciseSelectionViewController::updateEmptyState() {
    // The message depends only on whether the field holds text, so a missing catalogue and an
    // unfiltered empty list read the same.
    const bool empty = !dataSourceArray || dataSourceArray->empty();
    m_empty->setText(m_search->text().isEmpty()
                         ? tr("No exercises in the catalogue.")
                         : tr("No exercise matches \u201c%1\u201d.").arg(m_search->text()));
    m_empty->setVisible(empty);
    m_empty->raise();
}

void ExerciseSelectionViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // The delegate is called only if it still exists and implements ExerciseSelectionDelegate. It
    // runs on every departure, so both back and any other pop report the ticks.
    if (auto *delegate = dynamic_cast<ExerciseSelectionDelegate *>(selectionDelegate.data())) {
        delegate->exercisesChosen(selectedExercises);
    }
}

void ExerciseSelectionViewController::back() {
    if (NavigationController *navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void ExerciseSelectionViewController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    // The search field sits in the top 64 pixels, 20 pixels in from each side and 12 from the top
    // and bottom, so it is 40 high; at width 400 it is 360 wide. The table takes the rest of the
    // height, never a negative height.
    m_search->setGeometry(20, 12, width() - 40, SearchAreaHeight - 24);
    m_table->setGeometry(0, SearchAreaHeight, width(), qMax(0, height() - SearchAreaHeight));
    m_empty->setGeometry(20, SearchAreaHeight + 40, width() - 40, 40);
}

} // namespace vendara
