/*
 * Drives the first consultation step. The constructor wires three StepTables through callbacks to
 * the controller's own vectors: the regions read regionArray, the catalog reads symptomsForRegion,
 * and the chosen list reads selectedSymptoms. viewDidLoad shows the patient line and the booking
 * chips, then starts an asynchronous catalog read that catalogArrived completes on the main queue.
 * Each change to selectedSymptoms is followed by table reloads and draftChanged. viewDidAppear
 * opens the kept draft once, and prepare hands the chosen symptoms and notes to the examination
 * step.
 */
#include "consultation/SymptomsViewController.h"

#include "consultation/ExaminationViewController.h"
#include "consultation/StepRules.h"
#include "consultation/StepTable.h"
#include "consultation/SymptomCells.h"
#include "model/ClinicalCatalog.h"
#include "model/DocumentStore.h"
#include "platform/base/Console.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ViewTag.h"
#include "views/LoadingOverlay.h"

#include <QBoxLayout>

namespace vendara {

SymptomsViewController::SymptomsViewController(DocumentStore &store, ConsultationSettings settings,
                                               QWidget *parent)
    : ConsultationStep(tr("Symptoms"), store, std::move(settings), parent)
    , m_chips(new SymptomChips(this))
    , m_regions(
          new StepTable(QStringLiteral("regionTableView"), StepTable::Selection::Single, this))
    , m_symptoms(
          new StepTable(QStringLiteral("symptomsTableView"), StepTable::Selection::Multiple, this))
    , m_selected(new StepTable(QStringLiteral("selectedSymptomsTableView"),
                               StepTable::Selection::Multiple, this))
    , m_regionColumn(new RegionColumn(m_regions)) {
    setObjectName(QStringLiteral("SymptomsViewController"));
    setNextStep(tr("Examination"), QStringLiteral("examinationScreen"));

    // showRegions feeds the region table from regionArray, and a tapped row goes to regionTapped.
    showRegions(m_regions, regionArray, [this](int row) { regionTapped(row); });

    // The catalog table has no rows until a region's symptoms are loaded, because
    // symptomsForRegion stays empty until then.
    m_symptoms->rowCount = [this] {
        return symptomsForRegion ? int(symptomsForRegion->size()) : 0;
    };
    m_symptoms->makeCell = [](int) { return new CatalogItemCell; };
    // A row's tick comes from whether its id is in selectedSymptoms, not from the table's
    // selection. That is why symptom changes reload the rows to refresh their marks.
    m_symptoms->configure = [this](QWidget *cell, int row) {
        auto *item = static_cast<CatalogItemCell *>(cell);
        const Symptom &symptom = (*symptomsForRegion)[row];
        item->setImageName(holdsSymptomWithId(selectedSymptoms, symptom.id)
                               ? QStringLiteral("cellSelected")
                               : QStringLiteral("cellDeselected"));
        item->textLabel()->setText(symptom.name.value_or(QString()));
    };
    m_symptoms->selected = [this](int row) { symptomSelected(row); };
    m_symptoms->deselected = [this](int row) { symptomDeselected(row); };

    m_selected->rowHeight = 60;
    m_selected->rowCount = [this] { return int(selectedSymptoms.size()); };
    // The signals are connected once, when a row widget is made. The lambdas capture the sending
    // control rather than a row number because widgets are reconfigured for other rows. The row is
    // found again later, from the control's parents or its view tag.
    m_selected->makeCell = [this](int) {
        auto *cell = new selectedSymptomsCell;
        connect(cell->deleteButton, &QPushButton::clicked, this,
                [this, button = cell->deleteButton] { removeSelectedSymptomWithSender(button); });
        connect(cell->durationStepper, &Stepper::valueChanged, this,
                [this, stepper = cell->durationStepper] { durationChanged(stepper); });
        connect(cell->durationPeriodButton, &QPushButton::clicked, this,
                [this, button = cell->durationPeriodButton] { showPicker(button); });
        return cell;
    };
    m_selected->configure = [this](QWidget *cell, int row) { configureSelectedCell(cell, row); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(makeCaption(tr("Reported at booking")));
    layout->addWidget(m_chips->view());
    layout->addSpacing(4);

    auto *tables = new QHBoxLayout;
    tables->setSpacing(12);
    // The three panels share the width in the ratio 20:30:50.
    tables->addWidget(new StepPanel(tr("Regions"), m_regionColumn), 20);
    tables->addWidget(new StepPanel(tr("Symptoms"), m_symptoms->view()), 30);
    tables->addWidget(new StepPanel(tr("Selected"), m_selected->view()), 50);
    // The tables and the notes panel below them share the remaining height in the ratio 52:48.
    layout->addLayout(tables, 52);
    layout->addSpacing(4);
    layout->addWidget(makeScribblePanel(tr("Notes"), QStringLiteral("symptomsScribbleSpace")), 48);
}

void SymptomsViewController::setAppointment(const CloudAppointmentData &appointment) {
    appointmentDetails = appointment;
}

// The patient's name is the first name plus a space and the last name when there is one. Both the
// line and the chips are skipped or left empty when no appointment was set.
void SymptomsViewController::viewDidLoad() {
    ConsultationStep::viewDidLoad();
    if (appointmentDetails) {
        QString name = appointmentDetails->patientFirstName.value_or(QString());
        if (appointmentDetails->patientLastName) {
            name += QLatin1Char(' ') + *appointmentDetails->patientLastName;
        }
        setPatientLine(
            patientLine(name, appointmentDetails->patientAge, appointmentDetails->patientGender));
    }

    showLoadingOverlay();
    // The catalog in "region_id" order; the overlay goes whether the read worked or not.
    QPointer<SymptomsViewController> self = this;
    dataBase.getDocuments(dataBase.orderedQuery(dataBase.collection(QStringLiteral("symptoms")),
                                                QStringLiteral("region_id"), true),
                          [self](const QuerySnapshot *snapshot, const StoreError *error) {
                              hideLoadingOverlay();
                              if (error) {
                                  Console::line(QStringLiteral("Error while fetching symptoms : ") +
                                                error->description);
                                  return;
                              }
                              std::vector<SymptomsByRegion> regions;
                              // Documents that symptomsFromDocument cannot turn into a region are
                              // dropped.
                              for (const DocumentSnapshot &document : snapshot->documents) {
                                  if (auto region = symptomsFromDocument(document)) {
                                      regions.push_back(std::move(*region));
                                  }
                              }
                              if (self) {
                                  self->catalogArrived(std::move(regions));
                              }
                          });

    // This always ends up holding a vector, empty when there is no appointment or no symptoms, so
    // the loop below can dereference it.
    userSelectedSymptoms =
        appointmentDetails
            ? appointmentDetails->patientSymptoms.value_or(std::vector<CloudSymptomObject>())
            : std::vector<CloudSymptomObject>();
    QStringList chips;
    for (const CloudSymptomObject &symptom : *userSelectedSymptoms) {
        chips << chipText(symptom);
    }
    m_chips->setChipTexts(chips);
    // These first reloads show empty region and catalog tables until catalogArrived fills them.
    m_regions->reloadData();
    m_symptoms->reloadData();
    m_selected->reloadData();
}

// The regions are appended to regionArray rather than replacing it. The table work runs later on
// the main queue, so self is checked again there.
void SymptomsViewController::catalogArrived(std::vector<SymptomsByRegion> regions) {
    for (SymptomsByRegion &region : regions) {
        regionArray.push_back(std::move(region));
    }
    QPointer<SymptomsViewController> self = this;
    MainQueue::post(this, [self] {
        if (!self) {
            return;
        }
        self->m_regions->reloadData();
        self->m_regions->selectRow(0);
        self->m_regions->scrollToTop();
        self->m_regionColumn->moveSelector(0, true);
        // The first region's symptoms are shown to match row 0 being selected. With no regions the
        // catalog list stays empty.
        self->symptomsForRegion = self->regionArray.empty()
                                      ? std::nullopt
                                      : std::optional(self->regionArray.front().symptoms);
        self->m_symptoms->reloadData();
    });
}

void SymptomsViewController::regionTapped(int row) {
    m_regionColumn->moveSelector(row, true);
    // The symptoms are looked up by the tapped region's name, not taken straight from the row's
    // entry.
    symptomsForRegion = symptomsOfRegionNamed(regionArray, regionArray[row].regionName);
    m_symptoms->reloadData();
}

// Symptoms are taken from the region currently shown. The catalog row is reloaded to redraw its
// tick, then the chosen list is reloaded, and the draft is told last.
void SymptomsViewController::symptomSelected(int row) {
    // A tap on a chosen symptom takes it off again; reloading the row forgets its mark.
    toggleSymptom(selectedSymptoms, (*symptomsForRegion)[row]);
    m_symptoms->reloadRow(row);
    m_selected->reloadData();
    draftChanged();
}

// Unlike symptomSelected, this only ever removes: it removes the entry equal to the row's symptom
// and never adds one.
void SymptomsViewController::symptomDeselected(int row) {
    removeEqualSymptom(selectedSymptoms, (*symptomsForRegion)[row]);
    m_symptoms->reloadRow(row);
    m_selected->reloadData();
    draftChanged();
}

// The symptom's id, or 0 when it has none, is stored as the tag of both the stepper and the delete
// button. Missing values show as 1 and "Day". For example, a symptom with no duration gets a label
// of 1, a stepper at 1 and the title periodTitle("Day", 1).
void SymptomsViewController::configureSelectedCell(QWidget *cell, int row) {
    auto *selected = static_cast<selectedSymptomsCell *>(cell);
    const Symptom &symptom = selectedSymptoms[row];
    const qint64 tag = symptom.id.value_or(0);
    selected->SymptomNameLabel->setText(symptom.name.value_or(QString()));
    selected->durationLabel->setText(QString::number(symptom.duration.value_or(1)));
    selected->durationStepper->setValue(double(symptom.duration.value_or(1)));
    setViewTag(selected->durationStepper, tag);
    selected->durationPeriodButton->setText(
        periodTitle(symptom.period.value_or(QStringLiteral("Day")), symptom.duration.value_or(1)));
    setViewTag(selected->deleteButton, tag);
}

// Removes by the id tag that configureSelectedCell put on the button. The catalog table is
// reloaded too, because its ticks depend on selectedSymptoms.
void SymptomsViewController::removeSelectedSymptomWithSender(QObject *sender) {
    removeSymptomsWithTag(selectedSymptoms, viewTag(sender));
    m_symptoms->reloadData();
    m_selected->reloadData();
    draftChanged();
}

// Walks up from the control through its parents until a widget is found that the chosen table
// knows as a row's cell. Gives nullopt when none is found.
std::optional<int> SymptomsViewController::selectedRowOf(QWidget *control) const {
    for (QWidget *up = control; up; up = up->parentWidget()) {
        if (auto row = m_selected->rowForCell(up)) {
            return row;
        }
    }
    return std::nullopt;
}

// The row is looked up and bounds-checked against the current list before anything is written.
void SymptomsViewController::durationChanged(Stepper *sender) {
    const auto row = selectedRowOf(sender);
    if (!row || *row >= int(selectedSymptoms.size())) {
        return;
    }
    // The stepper's value is truncated to a whole number. The label and the period title of the
    // visible row are updated in place, without reloading the table. For example, a value of 3
    // shows "3" and periodTitle of the current period with 3.
    const auto n = qint64(sender->value());
    selectedSymptoms[*row].duration = n;
    if (auto *cell = static_cast<selectedSymptomsCell *>(m_selected->cell(*row))) {
        cell->durationLabel->setText(QString::number(n));
        cell->durationPeriodButton->setText(
            periodTitle(selectedSymptoms[*row].period.value_or(QStringLiteral("Day")), n));
    }
    draftChanged();
}

// Returns silently when there is no storyboard or the instantiated controller is not a
// DurationPicker.
void SymptomsViewController::showPicker(QPushButton *sender) {
    Storyboard *board = storyboard();
    auto *picker = board ? qobject_cast<DurationPicker *>(
                               board->instantiateViewController(QStringLiteral("durationDropDown")))
                         : nullptr;
    if (!picker) {
        return;
    }
    picker->symptomsController = this;
    const auto row = selectedRowOf(sender);
    if (row) {
        // The picker carries the row as section 0 and hands it back to durationPeriodPicked.
        picker->selectedIndexPath = IndexPath{0, *row};
    }
    // The anchor rectangle is given in the coordinates of the button's parent. It starts 1 point
    // below the button, is 30 wider than the button and is 300 tall. The picker itself is 90 by
    // 150.
    QWidget *contentView = row ? m_selected->cell(*row) : sender->parentWidget();
    const QRect button = sender->geometry();
    presentAsPopover(this, picker, QSize(90, 150),
                     QRectF(button.left(), button.bottom() + 1, button.width() + 30, 300), this,
                     contentView);
}

// The picker returns only a row number, so that row is checked against the current list before it
// is written.
void SymptomsViewController::durationPeriodPicked(const IndexPath &indexPath,
                                                  const QString &title) {
    if (indexPath.row < 0 || indexPath.row >= int(selectedSymptoms.size())) {
        return;
    }
    selectedSymptoms[indexPath.row].period = title;
    if (auto *cell = static_cast<selectedSymptomsCell *>(m_selected->cell(indexPath.row))) {
        cell->durationPeriodButton->setText(
            periodTitle(title, selectedSymptoms[indexPath.row].duration.value_or(1)));
    }
    draftChanged();
}

// Only the examination segue is handled, and only when its destination really is an
// ExaminationViewController. The draft is handed on first. After that the patient details (built
// from null when there is no appointment) and the chosen symptoms, with the notes drawing and its
// height, are set on the destination.
void SymptomsViewController::prepare(const StoryboardSegue &segue, QObject *) {
    if (segue.identifier() != QLatin1String("examinationScreen")) {
        return;
    }
    auto *examination = qobject_cast<ExaminationViewController *>(segue.destination());
    if (!examination) {
        return;
    }
    handOnDraft(segue);
    const ScribbleNote note = noteFromScribble(scribbleSpace()->drawing());
    examination->caseSheetPatientData =
        makeCaseSheetPatientDetails(appointmentDetails ? &*appointmentDetails : nullptr);
    examination->caseSheetSymptomData =
        caseSheetSymptoms{selectedSymptoms, note.drawing, note.height};
}

// m_draftOpened makes sure the draft is opened only on the first appearance, not each time the
// screen reappears.
void SymptomsViewController::viewDidAppear(bool animated) {
    ConsultationStep::viewDidAppear(animated);
    if (!m_draftOpened) {
        m_draftOpened = true;
        openDraft();
    }
}

void SymptomsViewController::saveDraft(ConsultationDraft &draft) const {
    draft.symptoms = selectedSymptoms;
    draft.symptomNotes = scribbleSpace()->drawing();
}

// Both tables are reloaded so that the catalog's ticks and the chosen rows match the restored
// list.
void SymptomsViewController::restoreDraft(const ConsultationDraft &draft) {
    selectedSymptoms = draft.symptoms;
    scribbleSpace()->setDrawing(draft.symptomNotes);
    m_symptoms->reloadData();
    m_selected->reloadData();
}

// Without a drafts folder or an appointment id, no draft session is made at all. If nothing is
// kept, a fresh draft starts right away. Otherwise the user is asked whether to resume it or start
// again.
void SymptomsViewController::openDraft() {
    const QString id =
        appointmentDetails ? appointmentDetails->appointmentId.value_or(QString()) : QString();
    if (m_settings.draftsFolder.isEmpty() || id.isEmpty()) {
        return;
    }
    const QString path = consultationDraftPath(m_settings.draftsFolder, id);
    QPointer<SymptomsViewController> self = this;
    // Both actions capture a QPointer because they run later from the alert and the controller may
    // be gone by then.
    const auto startAfresh = [self, path, id] {
        if (!self) {
            return;
        }
        ConsultationDraft fresh;
        fresh.appointmentId = id;
        fresh.startedAt = QDateTime::currentDateTimeUtc();
        self->draftSession = std::make_shared<ConsultationDraftSession>(path, fresh);
        self->draftChanged(); // a blank draft: the one kept from before goes
    };
    const std::optional<ConsultationDraft> kept = ConsultationDraftSession::load(path, id);
    if (!kept) {
        startAfresh();
        return;
    }
    auto *alert =
        new AlertController(tr("Consultation not finished"),
                            tr("What was chosen and written in this patient's consultation is "
                               "kept on this tablet."));
    alert->setObjectName(QStringLiteral("resumeConsultation"));
    alert->addAction({resumeConsultationTitle(kept->startedAt), AlertAction::Style::Default,
                      [self, path, draft = *kept] {
                          if (self) {
                              self->resumeDraft(path, draft);
                          }
                      }});
    alert->addAction({tr("Start again"), AlertAction::Style::Destructive, startAfresh});
    present(alert, true);
}

// The new session's resumingTo is set to the stage the draft reached, and the draft is restored.
// When that stage is past Symptoms, resumeNextStep runs. Otherwise resumingTo is cleared so the
// session does not treat the screen as resuming.
void SymptomsViewController::resumeDraft(const QString &path, const ConsultationDraft &draft) {
    draftSession = std::make_shared<ConsultationDraftSession>(path, draft);
    draftSession->resumingTo = draft.reached;
    restoreDraft(draft);
    if (draft.reached > ConsultationStage::Symptoms) {
        resumeNextStep();
    } else {
        draftSession->resumingTo.reset();
    }
}

} // namespace vendara
