/*
 * Lets the doctor pick diagnoses for a consultation in three linked tables: regions, the diagnoses
 * of the chosen region, and the diagnoses chosen so far. `selectedDiagnosisArray` is the single
 * source for the check marks in the middle table and the rows of the right table, so every change
 * reloads both and calls `draftChanged`. Catalog changes arrive through a listener registered in
 * `viewDidLoad`, and each delivery resets the screen once to the first region. An overlay menu,
 * built once in `viewDidLoad` and faded in over the navigation view, writes the chosen list into
 * the appointment document. `prepare` passes everything gathered so far on to the prescription
 * step.
 */
#include "consultation/DiagnosisViewController.h"

#include "consultation/AddDiagnosisViewController.h"
#include "consultation/PrescriptionViewController.h"
#include "consultation/StepControls.h"
#include "consultation/StepRules.h"
#include "consultation/StepTable.h"
#include "model/ClinicalCatalog.h"
#include "model/DocumentStore.h"
#include "platform/base/Console.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Style.h"
#include "platform/ui/ViewTag.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPropertyAnimation>

namespace vendara {

namespace {
// Fade-in and fade-out of the menu layer both take this long.
constexpr int MenuFadeMs = 250;
// Each menu entry is this tall, and the panel's height is this value times the entry count.
constexpr int MenuEntryHeight = 36;

} // namespace

DiagnosisViewController::DiagnosisViewController(DocumentStore &store,
                                                 ConsultationSettings settings, QWidget *parent)
    : ConsultationStep(tr("Diagnosis"), store, std::move(settings), parent)
    , menuTitlesArray(diagnosisMenuEntries())
    , m_regions(
          new StepTable(QStringLiteral("regionTableView"), StepTable::Selection::Single, this))
    , m_diagnoses(
          new StepTable(QStringLiteral("diagnosisTableView"), StepTable::Selection::Multiple, this))
    , m_selected(new StepTable(QStringLiteral("selectedDiagnosisTableView"),
                               StepTable::Selection::Multiple, this))
    , m_regionColumn(new RegionColumn(m_regions)) {
    setObjectName(QStringLiteral("DiagnosisViewController"));
    m_addButton = addBarButton(tr("+ Add diagnosis"), QStringLiteral("addDiagnosis"));
    connect(m_addButton, &QPushButton::clicked, this,
            &DiagnosisViewController::presentAddDiagnosisPopUp);
    m_menuButton = addBarButton(QStringLiteral("\u2022\u2022\u2022"), QStringLiteral("showMenu"));
    connect(m_menuButton, &QPushButton::clicked, this, &DiagnosisViewController::showMenu);
    setNextStep(tr("Prescription"), QStringLiteral("prescription"));

    // A row tap swaps the middle table's contents for that region's diagnoses.
    showRegions(m_regions, regionArray, [this](int row) { regionTapped(row); });

    // With no region shown, `diagnosisForRegion` is empty and the table has no rows, so
    // `configure` below only runs while it holds a value.
    m_diagnoses->rowCount = [this] {
        return diagnosisForRegion ? int(diagnosisForRegion->size()) : 0;
    };
    m_diagnoses->makeCell = [](int) { return new CatalogItemCell; };
    m_diagnoses->configure = [this](QWidget *cell, int row) {
        auto *item = static_cast<CatalogItemCell *>(cell);
        const Diagnosis &diagnosis = (*diagnosisForRegion)[row];
        // The mark comes from membership in the chosen list, not from the table's own selection
        // state.
        item->setImageName(holdsDiagnosis(selectedDiagnosisArray, diagnosis)
                               ? QStringLiteral("cellSelected")
                               : QStringLiteral("cellDeselected"));
        item->textLabel()->setText(diagnosis.diagnosisName.value_or(QString()));
    };
    m_diagnoses->selected = [this](int row) { diagnosisSelected(row); };
    m_diagnoses->deselected = [this](int row) { diagnosisDeselected(row); };

    m_selected->rowCount = [this] { return int(selectedDiagnosisArray.size()); };
    // The delete button is wired once, when the cell is made; which diagnosis it removes comes
    // from the tag set in `configure`.
    m_selected->makeCell = [this](int) {
        auto *cell = new SelectedItemCell;
        connect(
            cell->deleteButton(), &QPushButton::clicked, this,
            [this, button = cell->deleteButton()] { removeSelectedDiagnosisWithSender(button); });
        return cell;
    };
    m_selected->configure = [this](QWidget *cell, int row) {
        auto *selected = static_cast<SelectedItemCell *>(cell);
        const Diagnosis &diagnosis = selectedDiagnosisArray[row];
        selected->textLabel()->setText(diagnosis.diagnosisName.value_or(QString()));
        // A diagnosis without an identifier gets tag 0, and all such rows share that tag when one
        // is deleted.
        setViewTag(selected->deleteButton(), diagnosis.diagnosisId.value_or(0));
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(12);
    auto *tables = new QHBoxLayout;
    tables->setSpacing(12);
    tables->addWidget(new StepPanel(tr("Regions"), m_regionColumn), 20);
    tables->addWidget(new StepPanel(tr("Diagnoses"), m_diagnoses->view()), 40);
    tables->addWidget(new StepPanel(tr("Selected"), m_selected->view()), 40);
    layout->addLayout(tables, 50);
    layout->addWidget(makeScribblePanel(tr("Notes"), QStringLiteral("diagnosisScribbleSpace")), 50);
}

// `m_menuBackground` is a guarded pointer, so if the navigation view already destroyed the layer
// this deletes null. When the layer has no parent after a fade-out, this is the only place it is
// freed.
DiagnosisViewController::~DiagnosisViewController() {
    // The menu's layer lives in the navigation controller's view while it shows.
    delete m_menuBackground;
}

// Registers the catalog and favourites listeners with this controller as context, fills the tables
// and builds the menu. It also resolves the appointment document that `menuClicked` writes to.
void DiagnosisViewController::viewDidLoad() {
    ConsultationStep::viewDidLoad();
    if (caseSheetPatientData) {
        setPatientLine(patientLine(caseSheetPatientData->name(), caseSheetPatientData->age(),
                                   caseSheetPatientData->gender()));
    }
    listenDiagnosisCatalog(dataBase, this, [this](const DocumentChange &change) {
        applyDiagnosisCatalogChange(change, regionArray, diagnosisArray, diagnosisCountOnServer);
        catalogChanged();
    });
    // Favourites are kept only to hand on to the prescription step, and without a doctor id there
    // is nothing to listen to.
    if (!m_settings.doctorId.isEmpty()) {
        listenFavouriteDrugs(dataBase, this, m_settings.doctorId,
                             [this](QList<qint64> favourites) { doctorFavourites = favourites; });
    }
    m_regions->reloadData();
    m_diagnoses->reloadData();
    m_selected->reloadData();
    buildMenu();
    // Without an appointment id the reference stays empty, and the menu then only logs.
    if (caseSheetPatientData && caseSheetPatientData->appointmentId()) {
        appointmentDocumentReference = dataBase.document(QStringLiteral("appointments"),
                                                         *caseSheetPatientData->appointmentId());
    }
}

// Coalesces many change callbacks into one posted `showFirstRegion`. For example, three changes in
// one delivery set the flag on the first and return early on the other two.
void DiagnosisViewController::catalogChanged() {
    // One delivery reports its changes one by one; the screen goes back to the first region
    // once per delivery.
    if (m_firstRegionPending) {
        return;
    }
    m_firstRegionPending = true;
    MainQueue::post(this, [this] {
        m_firstRegionPending = false;
        showFirstRegion();
    });
}

// If the catalog has no region, the middle table ends up empty, because `diagnosisForRegion` is
// cleared before the reload.
void DiagnosisViewController::showFirstRegion() {
    const auto first = firstRegionName(regionArray);
    diagnosisForRegion =
        first ? std::optional(diagnosesOfRegionNamed(diagnosisArray, first)) : std::nullopt;
    m_regions->reloadData();
    // The region table is reloaded before row 0 is selected, so the selection applies to the new
    // rows.
    m_regions->selectRow(0);
    m_regions->scrollToTop();
    m_regionColumn->moveSelector(0, true);
    m_diagnoses->reloadData();
}

// Looks the region's diagnoses up by name in the full list, so two regions with the same name show
// the same diagnoses.
void DiagnosisViewController::regionTapped(int row) {
    m_regionColumn->moveSelector(row, true);
    diagnosisForRegion = diagnosesOfRegionNamed(diagnosisArray, regionArray[row].regionName);
    m_diagnoses->reloadData();
}

void DiagnosisViewController::diagnosisSelected(int row) {
    // A tap on a chosen diagnosis takes it off again; reloading the row forgets its mark.
    toggleDiagnosis(selectedDiagnosisArray, (*diagnosisForRegion)[row]);
    m_diagnoses->reloadRow(row);
    m_selected->reloadData();
    draftChanged();
}

// Removes every chosen entry equal to this row's diagnosis, then refreshes the row's mark and the
// chosen table.
void DiagnosisViewController::diagnosisDeselected(int row) {
    removeEqualDiagnosis(selectedDiagnosisArray, (*diagnosisForRegion)[row]);
    m_diagnoses->reloadRow(row);
    m_selected->reloadData();
    draftChanged();
}

// The sender is a delete button whose tag `configure` set to the diagnosis id. The middle table is
// reloaded in full because the removed diagnosis may belong to a region other than the one on
// screen.
void DiagnosisViewController::removeSelectedDiagnosisWithSender(QObject *sender) {
    removeDiagnosesWithTag(selectedDiagnosisArray, viewTag(sender));
    m_diagnoses->reloadData();
    m_selected->reloadData();
    draftChanged();
}

// Builds the menu layer once, without a parent; `showMenu` attaches it to the navigation view, or
// to this view when there is none. A tap on the layer outside the panel closes the menu.
void DiagnosisViewController::buildMenu() {
    NavigationController *navigation = navigationController();
    m_navControllerView = navigation ? navigation->view() : view();
    auto *background = new OverlayLayer;
    background->setObjectName(QStringLiteral("menuBackgroundView"));
    background->tapped = [this] { closeMenu(); };
    m_menuBackground = background;

    m_menuView = new QWidget(background);
    m_menuView->setObjectName(QStringLiteral("menuView"));
    m_menuView->setAttribute(Qt::WA_StyledBackground);
    Style::setLook(m_menuView, "menuPanel");
    background->setShadowedPanel(m_menuView, 0.5, 2);
    auto *stack = new QVBoxLayout(m_menuView);
    stack->setContentsMargins(20, 0, 0, 0);
    stack->setSpacing(0);
    for (const ButtonDetail &entry : menuTitlesArray) {
        auto *button = new QPushButton(entry.title, m_menuView);
        setViewTag(button, entry.tag);
        // Buttons are 20 narrower than the panel to leave room for the layout's 20-pixel left
        // margin; with a width of 200 each button is 180 wide.
        button->setFixedSize(int(menuWidth) - 20, MenuEntryHeight);
        button->setCursor(Qt::PointingHandCursor);
        Style::setLook(button, "diagnosisMenuEntry");
        connect(button, &QPushButton::clicked, this, [this, button] { menuClicked(button); });
        stack->addWidget(button);
        m_menuButtons.append(button);
    }
}

// Does nothing before `buildMenu` has run, or if the host view is gone. The layer covers the whole
// host view, and the panel sits 20 from this view's right edge. For a 1000-wide view and four
// entries the panel is at (780, 20), sized 200 by 144.
void DiagnosisViewController::showMenu() {
    if (!m_menuBackground || !m_navControllerView) {
        return;
    }
    m_menuBackground->setParent(m_navControllerView);
    m_menuBackground->setGeometry(m_navControllerView->rect());
    m_menuView->setGeometry(int(width() - menuWidth - 20), int(menuOrginY), int(menuWidth),
                            MenuEntryHeight * int(menuTitlesArray.size()));
    fadeMenu(true);
}

void DiagnosisViewController::closeMenu() {
    fadeMenu(false);
}

// Each call installs a new opacity effect, which replaces the previous one, and animates it
// between 0 and 1. A fade-out on a hidden layer is skipped, so closing twice does not flash the
// menu.
void DiagnosisViewController::fadeMenu(bool in) {
    if (!m_menuBackground || (!in && !m_menuBackground->isVisible())) {
        return;
    }
    auto *fade = new QGraphicsOpacityEffect(m_menuBackground);
    fade->setOpacity(in ? 0.0 : 1.0);
    m_menuBackground->setGraphicsEffect(fade);
    if (in) {
        m_menuBackground->show();
        m_menuBackground->raise();
    }
    // The animation is a child of the effect and goes away with it.
    auto *animation = new QPropertyAnimation(fade, "opacity", fade);
    animation->setDuration(MenuFadeMs);
    animation->setStartValue(in ? 0.0 : 1.0);
    animation->setEndValue(in ? 1.0 : 0.0);
    // Guarded copy, so the finish handler does nothing if the layer was deleted during the fade.
    QPointer<QWidget> background = m_menuBackground;
    connect(animation, &QPropertyAnimation::finished, m_menuBackground, [background, in] {
        if (!background) {
            return;
        }
        // The panel's shadow draws best without the fade's layer.
        background->setGraphicsEffect(nullptr);
        // After a fade-out the layer leaves the navigation view, so it no longer takes taps, and
        // it waits parentless for the next `showMenu`.
        if (!in) {
            background->hide();
            background->setParent(nullptr);
        }
    });
    animation->start();
}

// Closes the menu first in every case. Entries tagged 1 through 4 also echo their title to the
// console. Any entry then writes the chosen diagnoses into the appointment's "diagnosis" field,
// provided an appointment reference exists.
void DiagnosisViewController::menuClicked(QPushButton *sender) {
    fadeMenu(false);
    const qint64 tag = viewTag(sender);
    if (tag >= 1 && tag <= 4) {
        Console::line(sender->text());
    }
    if (!appointmentDocumentReference) {
        Console::line(QStringLiteral("No appointment to save the diagnosis into: the "
                                     "consultation has no appointment identifier"));
        return;
    }
    dataBase.update(*appointmentDocumentReference,
                    {{QStringLiteral("diagnosis"), savedDiagnosisList(selectedDiagnosisArray)}});
}

// Builds the popup through the storyboard and gives it the current regions and server count. If
// the storyboard is missing or returns another type, nothing is shown.
void DiagnosisViewController::presentAddDiagnosisPopUp() {
    Storyboard *board = storyboard();
    auto *popup = board ? qobject_cast<AddDiagnosisViewController *>(
                              board->instantiateViewController(QStringLiteral("addDiagnois")))
                        : nullptr;
    if (!popup) {
        return;
    }
    popup->diagnosisRegionArray = regionArray;
    popup->diagnosisCountOnServer = diagnosisCountOnServer;
    // The popup's fields took the focus from the notes, and the tool picker went with it:
    // when the popup is gone, saved or cancelled, the notes and their picker come back.
    connect(popup, &QObject::destroyed, this, [this] {
        // The focus is only taken back while this step is on screen and has nothing else presented
        // over it.
        if (isAppeared() && !presentedViewController()) {
            scribbleSpace()->becomeFirstResponder();
        }
    });
    // The popover is half this step's width wide.
    presentAsPopover(this, popup, QSize(width() / 2, addDiagnosisPreferredHeight(1)), rect(), this);
}

// Acts only on the "prescription" segue to a prescription controller. The draft is handed on
// before the data is copied, and the chosen diagnoses are also written into the patient record
// that both steps refer to.
void DiagnosisViewController::prepare(const StoryboardSegue &segue, QObject *) {
    if (segue.identifier() != QLatin1String("prescription")) {
        return;
    }
    auto *prescription = qobject_cast<PrescriptionViewController *>(segue.destination());
    if (!prescription) {
        return;
    }
    handOnDraft(segue);
    if (caseSheetPatientData) {
        caseSheetPatientData->diagnosis = selectedDiagnosisArray;
    }
    // The notes' drawing and height travel together as the diagnosis data's notes.
    const ScribbleNote note = noteFromScribble(scribbleSpace()->drawing());
    prescription->caseSheetPatientData = caseSheetPatientData;
    prescription->caseSheetSymptomData = caseSheetSymptomData;
    prescription->caseSheetExaminationData = caseSheetExaminationData;
    prescription->caseSheetDiagnosisData =
        caseSheetDiagnosis{selectedDiagnosisArray, note.drawing, note.height};
    prescription->doctorFavouritedDrugs = doctorFavourites;
}

// Stores the chosen diagnoses and the notes drawing in the shared draft.
void DiagnosisViewController::saveDraft(ConsultationDraft &draft) const {
    draft.diagnoses = selectedDiagnosisArray;
    draft.diagnosisNotes = scribbleSpace()->drawing();
}

// Replaces the chosen list and the notes with the draft's; the tables show the change on their
// next reload.
void DiagnosisViewController::restoreDraft(const ConsultationDraft &draft) {
    selectedDiagnosisArray = draft.diagnoses;
    scribbleSpace()->setDrawing(draft.diagnosisNotes);
}

} // namespace vendara
