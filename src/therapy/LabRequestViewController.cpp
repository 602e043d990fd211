/*
 * Runs a three-column lab request screen: regions, the tests of the selected region, and the tests
 * chosen so far. viewDidLoad loads the requests from the sample folder, derives the region names
 * and filters the tests for the first region, then startFromStored may fill the chosen list from
 * the appointment. Taps on tests toggle membership in selectedLabRequestArray, and delete buttons
 * in the chosen column remove entries by number. After each change the affected tables are
 * reloaded and layoutColumns runs, which also shows or hides the placeholder and repositions the
 * selector mark. next keeps the choice and then segues to the exercise screen, which prepare hands
 * the same appointment.
 */
#include "therapy/LabRequestViewController.h"

#include "model/DocumentStore.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ThinScrollBar.h"
#include "platform/ui/ViewTag.h"
#include "platform/ui/lists/TableView.h"
#include "therapy/ExerciseViewController.h"
#include "therapy/LabRequestChoice.h"
#include "therapy/SelectorMark.h"
#include "therapy/TherapyCells.h"
#include "therapy/TherapyPlanRecords.h"

#include <QLabel>
#include <QPushButton>

namespace vendara {

namespace {
// The caption band above all three lists, which is also the lists' top edge.
constexpr int CaptionHeight = 44;
// The selector mark's width, which is also the strip left free at the left of the region column.
constexpr int SelectorWidth = 4;
constexpr int RowHeight = 52;
// All three lists use this one identifier, but each table dequeues only from its own pool.
const QString ReuseIdentifier = QStringLiteral("test");

TableView *makeList(const QString &name, QWidget *parent) {
    auto *table = new TableView(TableView::Style::Plain, parent);
    table->setObjectName(name);
    table->setRowBackground(Qt::white);
    thinScrollBar(table);
    return table;
}

QWidget *makeDivider(QWidget *parent) {
    auto *divider = new QWidget(parent);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, Theme::separator());
    divider->setPalette(palette);
    return divider;
}
} // namespace

// m_regionColumn must be built before the region table and the selector, because both are parented
// to it so the mark can sit beside the rows.
LabRequestViewController::LabRequestViewController(DocumentStore *store, QString sampleFolder,
                                                   QWidget *parent)
    : ViewController(parent)
    , m_store(store)
    , m_sampleFolder(std::move(sampleFolder))
    , m_regionColumn(new QWidget(this))
    , m_regionTable(makeList(QStringLiteral("regionTableView"), m_regionColumn))
    , m_labRequestTable(makeList(QStringLiteral("labRequestTableView"), this))
    , m_selectedTable(makeList(QStringLiteral("selectedLabRequestTableView"), this))
    , m_selector(new SelectorMark(m_regionColumn))
    , m_emptyChosen(new QLabel(tr("Tap a test to add it to the request."), this))
    , m_backButton(makeBarButton(tr("\u2039 Back"), QStringLiteral("back")))
    , m_nextButton(makeBarButton(tr("Next"), QStringLiteral("next"), true)) {
    setObjectName(QStringLiteral("LabRequestViewController"));
    setTitle(tr("Lab Request"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    navigationItem().setHidesBackButton(true);
    navigationItem().setLeftBarButtonItem(m_backButton);
    navigationItem().setRightBarButtonItem(m_nextButton);
    connect(m_backButton, &QPushButton::clicked, this, &LabRequestViewController::back);
    connect(m_nextButton, &QPushButton::clicked, this, &LabRequestViewController::next);

    // The caption order here (regions, tests, chosen) is the index order layoutColumns uses for
    // m_captions.
    for (const QString &caption : {tr("Regions"), tr("Tests"), tr("Chosen tests")}) {
        m_captions.append(makeListCaption(caption, this));
    }
    m_dividers = {makeDivider(this), makeDivider(this)};
    // The placeholder ignores the mouse, so taps pass through to the chosen table beneath it.
    auto *empty = static_cast<QLabel *>(m_emptyChosen);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setFont(Theme::font(15));
    Style::setLook(empty, "placeholderText");
    empty->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_labRequestTable->setAllowsMultipleSelection(true);
    // The chosen list gets no showSelection, so its rows never show a selected state.
    const auto showBasicSelection = [](QWidget *cell, bool selected) {
        static_cast<BasicCell *>(cell)->setSelected(selected);
    };
    m_regions.showSelection = showBasicSelection;
    m_tests.showSelection = showBasicSelection;

    m_regions.rowHeight = RowHeight;
    // The region list reports 0 rows until region names exist, for example when the sample file
    // failed to load.
    m_regions.rowCount = [this] { return regionArray ? int(regionArray->size()) : 0; };
    m_regions.rowCell = [this](int row) { return regionCell(row); };
    m_regions.selected = [this](int row) { regionSelected(row); };
    // The mark is re-placed on every scroll so that it tracks the selected row's moving position.
    m_regions.scrolled = [this] {
        const std::optional<IndexPath> chosen = m_regionTable->indexPathForSelectedRow();
        moveSelector(chosen ? chosen->row : 0, false);
    };
    m_regions.attach(m_regionTable);

    m_tests.rowCount = [this] {
        return labRequestForRegion ? int(labRequestForRegion->size()) : 0;
    };
    m_tests.rowHeight = RowHeight;
    m_tests.rowCell = [this](int row) { return testCell(row); };
    m_tests.selected = [this](int row) { testSelected(row); };
    m_tests.deselected = [this](int row) { testDeselected(row); };
    m_tests.attach(m_labRequestTable);

    // The chosen list has no selected handler; rows leave it only through their delete buttons.
    m_chosen.rowCount = [this] { return int(selectedLabRequestArray.size()); };
    m_chosen.rowHeight = RowHeight;
    m_chosen.rowCell = [this](int row) { return chosenCell(row); };
    m_chosen.attach(m_selectedTable);
}

qreal LabRequestViewController::selectorTopConstraint() const {
    return m_selector->selectorTopConstraint();
}

// A failed conversion leaves any earlier appointment in place.
void LabRequestViewController::setAppointment(const CloudAppointmentData &appointment) {
    if (std::optional<TherapyAppointment> opened = TherapyAppointment::from(appointment)) {
        m_appointment = std::move(opened);
    }
}

void LabRequestViewController::viewDidLoad() {
    // When loading fails, both optionals stay empty: all lists show no rows and the selector stays
    // hidden.
    if (std::optional<std::vector<labRequestObject>> loaded =
            SampleFile::loadLabRequests(m_sampleFolder)) {
        labRequestArray = std::move(*loaded);
        regionArray = LabRequestChoice::regionNames(*labRequestArray);
    }
    m_regionTable->reloadData();
    // The first region's tests are filtered before the tests table reloads below, so the screen
    // opens with that region's tests showing.
    if (regionArray && !regionArray->isEmpty()) {
        filterRegion(regionArray->first());
        m_regionTable->setRowSelected({0, 0}, true);
        m_regionTable->scrollToRow({0, 0}, TableView::ScrollPosition::Top, true);
    }
    // No separators below the last row.
    m_regionTable->setTableFooterView(new QWidget);
    m_labRequestTable->setTableFooterView(new QWidget);
    m_selectedTable->setTableFooterView(new QWidget);
    m_labRequestTable->reloadData();
    m_selectedTable->reloadData();
    layoutColumns();
    moveSelector(0, false);
    m_selector->setVisible(regionArray && !regionArray->isEmpty());
    // This runs last, so the stored choice can be resolved against the already loaded requests.
    startFromStored();
}

// The mark is not moved while it is animating, so a running move is not cut short.
void LabRequestViewController::viewDidAppear(bool) {
    // Laid out and styled now: the mark goes beside the chosen region.
    if (!m_selector->isAnimating()) {
        const std::optional<IndexPath> chosen = m_regionTable->indexPathForSelectedRow();
        moveSelector(chosen ? chosen->row : 0, false);
    }
}

void LabRequestViewController::startFromStored() {
    if (!m_store || !m_appointment) {
        return;
    }
    readKeptChoice(*m_store, *m_appointment, TherapyPlanRecords::LabRequestsField, this,
                   [this](const Value &stored) {
                       // A choice the user already made before the stored value arrives wins, and
                       // the stored value is then ignored.
                       if (!selectedLabRequestArray.empty()) {
                           return;
                       }
                       // The chosen list is built from the stored value together with the full
                       // request list, which is empty when loading failed.
                       selectedLabRequestArray = TherapyPlanRecords::labRequestsFrom(
                           stored, labRequestArray.value_or(std::vector<labRequestObject>()));
                       m_labRequestTable->reloadData();
                       m_selectedTable->reloadData();
                       layoutColumns();
                   });
}

QWidget *LabRequestViewController::regionCell(int row) {
    auto *cell = static_cast<BasicCell *>(m_regionTable->dequeueReusableCell(ReuseIdentifier));
    if (!cell) {
        cell = new BasicCell;
        TableView::setReuseIdentifier(cell, ReuseIdentifier);
        // Only new region cells get the light grey selected background, and reused cells keep it.
        cell->setSelectedBackground(QColor::fromRgbF(245 / 255.0, 245 / 255.0, 245 / 255.0, 1.0));
    }
    cell->textLabel()->setText(regionArray->at(row));
    return cell;
}

QWidget *LabRequestViewController::testCell(int row) {
    auto *cell = static_cast<BasicCell *>(m_labRequestTable->dequeueReusableCell(ReuseIdentifier));
    if (!cell) {
        cell = new BasicCell;
        TableView::setReuseIdentifier(cell, ReuseIdentifier);
    }
    const labRequestObject &test = labRequestForRegion->at(size_t(row));
    cell->textLabel()->setText(test.requestName.value_or(QString()));
    // The tick follows membership in the chosen list, not the table's own selection state, so it
    // stays correct after reloads and deletions.
    cell->setImageName(LabRequestChoice::contains(selectedLabRequestArray, test)
                           ? QStringLiteral("cellSelected")
                           : QStringLiteral("cellDeselected"));
    return cell;
}

QWidget *LabRequestViewController::chosenCell(int row) {
    auto *cell = static_cast<BasicCell *>(m_selectedTable->dequeueReusableCell(ReuseIdentifier));
    if (!cell) {
        cell = new BasicCell;
        TableView::setReuseIdentifier(cell, ReuseIdentifier);
    }
    const labRequestObject &test = selectedLabRequestArray.at(size_t(row));
    cell->textLabel()->setText(test.requestName.value_or(QString()));
    // A new delete button for the row, tagged with the test's number.
    auto *remove = new AccessoryButton(QStringLiteral("deleteCell"));
    remove->setObjectName(QStringLiteral("deleteCell"));
    // Removal goes by this number, so deleting one row removes every chosen test with the same
    // number. With number 0 that includes all tests whose ids are missing or unreadable.
    setViewTag(remove, LabRequestChoice::requestNumber(test));
    connect(remove, &QPushButton::clicked, this,
            [this, remove] { removeSelectedRequestWithSender(remove); });
    cell->setAccessoryView(remove);
    return cell;
}

void LabRequestViewController::regionSelected(int row) {
    // `row` is rejected outside 0 to count-1, and also when there are no regions.
    if (!regionArray || row < 0 || row >= regionArray->size()) {
        return;
    }
    moveSelector(row, true);
    filterRegion(regionArray->at(row));
    m_labRequestTable->reloadData();
}

void LabRequestViewController::filterRegion(const QString &region) {
    labRequestForRegion = LabRequestChoice::requestsForRegion(
        labRequestArray.value_or(std::vector<labRequestObject>()), region);
}

void LabRequestViewController::testSelected(int row) {
    if (!labRequestForRegion || row < 0 || row >= int(labRequestForRegion->size())) {
        return;
    }
    const labRequestObject test = labRequestForRegion->at(size_t(row));
    // A tap on a test that is already chosen removes it. Otherwise the test is appended and its
    // row is marked selected.
    if (!LabRequestChoice::removeFirst(selectedLabRequestArray, test)) {
        selectedLabRequestArray.push_back(test);
        m_labRequestTable->setRowSelected({0, row}, true);
    }
    // Only the tapped row needs a new tick, but the chosen list and the placeholder depend on the
    // whole list.
    m_labRequestTable->reloadRows({{0, row}});
    m_selectedTable->reloadData();
    layoutColumns();
}

void LabRequestViewController::testDeselected(int row) {
    if (!labRequestForRegion || row < 0 || row >= int(labRequestForRegion->size())) {
        return;
    }
    // Deselecting a test that is not in the chosen list changes nothing, but the reloads still
    // run.
    LabRequestChoice::removeFirst(selectedLabRequestArray, labRequestForRegion->at(size_t(row)));
    m_labRequestTable->reloadRows({{0, row}});
    m_selectedTable->reloadData();
    layoutColumns();
}

void LabRequestViewController::removeSelectedRequestWithSender(QObject *sender) {
    LabRequestChoice::removeNumber(selectedLabRequestArray, viewTag(sender));
    // The whole tests table reloads because the removed test's row in the current region is not
    // known here, and it may not be shown at all.
    m_labRequestTable->reloadData();
    m_selectedTable->reloadData();
    layoutColumns();
}

void LabRequestViewController::moveSelector(int row, bool animated) {
    QRect rect = m_regionTable->rectForRow({0, row});
    // A null rect, for example before the table has laid out its rows, is replaced by one row's
    // height at the top so the mark still gets a size.
    if (rect.isNull()) {
        rect = QRect(0, 0, m_regionTable->width(), int(m_regions.rowHeight));
    }
    // Into the coordinates of the list's parent view.
    const QPoint top = m_regionTable->widget()->mapTo(m_regionColumn, rect.topLeft());
    m_selector->resize(SelectorWidth, rect.height());
    // This is the mark's top within the region column and it includes the scroll offset, so the
    // mark moves with the row.
    m_selector->setSelectorTopConstraint(top.y(), animated);
}

void LabRequestViewController::back() {
    if (NavigationController *navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void LabRequestViewController::next() {
    // Without a store or an appointment nothing is kept, but the segue still happens.
    if (m_store && m_appointment) {
        keepChoice(*m_store, *m_appointment, TherapyPlanRecords::LabRequestsField,
                   TherapyPlanRecords::labRequestsValue(selectedLabRequestArray));
    }
    performSegue(QStringLiteral("exerciseModule"), this);
}

void LabRequestViewController::prepare(const StoryboardSegue &segue, QObject *) {
    // The plan is kept on the same appointment.
    if (auto *plan = qobject_cast<ExerciseViewController *>(segue.destination());
        plan && m_appointment) {
        plan->setTherapyAppointment(*m_appointment);
    }
}

void LabRequestViewController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    layoutColumns();
}

void LabRequestViewController::layoutColumns() {
    const int w = width();
    const int h = height();
    // The region column takes 26% of the width but never less than 200. For w = 1000 that gives
    // 260, and for w = 600 the 156 is raised to 200.
    const int regionWidth = qMax(200, w * 26 / 100);
    // The tests column takes 52% of what remains, rounded down by integer division. For w = 1000
    // that is 740 * 52 / 100 = 384.
    const int testsWidth = (w - regionWidth) * 52 / 100;
    // The 2 is the two one-pixel dividers. For w = 1000 the chosen column is 1000 - 260 - 384 - 2
    // = 354.
    const int chosenWidth = w - regionWidth - testsWidth - 2;
    const int listTop = CaptionHeight;
    const int listHeight = qMax(0, h - listTop);
    // Each column starts one pixel after the divider before it. For w = 1000 the starts are 0, 261
    // and 646, with the dividers at 260 and 645.
    const int xs[3] = {0, regionWidth + 1, regionWidth + testsWidth + 2};
    const int widths[3] = {regionWidth, testsWidth, chosenWidth};
    for (int i = 0; i < 3; ++i) {
        // Captions are inset 20 on each side of their column.
        m_captions[i]->setGeometry(xs[i] + 20, 0, widths[i] - 40, CaptionHeight);
    }
    m_dividers[0]->setGeometry(regionWidth, 0, 1, h);
    m_dividers[1]->setGeometry(regionWidth + testsWidth + 1, 0, 1, h);
    m_regionColumn->setGeometry(0, listTop, regionWidth, listHeight);
    // The table starts SelectorWidth in from the column's left edge, leaving the strip where the
    // mark is drawn.
    m_regionTable->setGeometry(SelectorWidth, 0, regionWidth - SelectorWidth, listHeight);
    m_labRequestTable->setGeometry(xs[1], listTop, testsWidth, listHeight);
    m_selectedTable->setGeometry(xs[2], listTop, chosenWidth, listHeight);
    m_emptyChosen->setGeometry(xs[2] + 30, listTop + 40, chosenWidth - 60, 60);
    m_emptyChosen->setVisible(selectedLabRequestArray.empty());
    // Raised so the placeholder stays above the chosen table, which was created after it.
    m_emptyChosen->raise();
    const std::optional<IndexPath> chosen = m_regionTable->indexPathForSelectedRow();
    if (!m_selector->isAnimating()) {
        moveSelector(chosen ? chosen->row : 0, false);
    }
}

} // namespace vendara
