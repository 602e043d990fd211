/*
 * Builds a working consultation over a SQLite document store kept in a temporary directory. The
 * constructor writes the demo appointments, the demo catalogs when asked, and the doctor into the
 * store. It then registers the consultation steps and two test scenes on the storyboard, and shows
 * a 1024 x 768 window whose navigation stack starts at PatientDetailsStandIn. Tests call start to
 * follow the symptoms segue with a chosen appointment, use waitForTop to reach each next screen,
 * and read what arrived at CaseSheetStandIn through caseSheet and caseSheetDone. The free helpers
 * tap rows, find rows by label text, read drug stars and draw strokes.
 */
#pragma once

// A consultation on a real SQLite store: the demo clinic's catalogs, appointments and doctor,
// the consultation's scenes on a storyboard, a stand-in for the patient details that opens
// the first step, and a stand-in case sheet that keeps what it is handed.
#include "../platform/ScreenTestSupport.h"
#include "admin/DemoClinic.h"
#include "consultation/ConsultationSteps.h"
#include "consultation/DiagnosisViewController.h"
#include "consultation/ExaminationViewController.h"
#include "consultation/PrescriptionViewController.h"
#include "consultation/StepRules.h"
#include "consultation/StepTable.h"
#include "consultation/SymptomsViewController.h"
#include "model/AppointmentMapping.h"
#include "model/ClinicalCatalog.h"
#include "model/Configuration.h"
#include "model/DocumentStore.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewTag.h"
#include "platform/ui/Window.h"
#include "store/StoreFactory.h"
#include "views/AppointmentReceiver.h"
#include "views/CaseSheetReceiver.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vendara::test {

// The doctor document is stored under this identifier, and the consultation settings carry it;
// tests read the doctors document by it.
inline const QString DoctorId = QStringLiteral("DemoDoctor0000000001");

// Opens the consultation with the appointment it is given.
class PatientDetailsStandIn : public ViewController {
public:
    // ConsultationRig::start sets this before the segue; when it is empty, the destination is
    // handed no appointment at all.
    std::optional<CloudAppointmentData> appointment;
    void prepare(const StoryboardSegue &segue, QObject *) override {
        // Only a destination that implements AppointmentReceiver is given the appointment; any
        // other destination passes through untouched.
        if (auto *receiver = dynamic_cast<AppointmentReceiver *>(segue.destination())) {
            if (appointment) {
                receiver->setAppointment(*appointment);
            }
        }
    }
};

// Writes what the consultation hands the caseSheet scene into storage that the rig owns, so tests
// read it from the rig rather than from this controller.
class CaseSheetStandIn : public ViewController, public CaseSheetReceiver {
public:
    CaseSheetStandIn(CaseSheetModalRef *received, std::function<void()> *filed)
        : m_received(received)
        , m_filed(filed) {}
    void setCaseSheetData(const CaseSheetModalRef &caseSheetData) override {
        *m_received = caseSheetData;
    }
    // Keeps the filing callback without calling it; a test decides whether to invoke it.
    void setConsultationFiled(std::function<void()> filed) override { *m_filed = filed; }

private:
    // Both pointers point into the ConsultationRig that registered the scene, so the rig must
    // outlive this controller.
    CaseSheetModalRef *m_received;
    std::function<void()> *m_filed;
};

// The star of a drug in the prescription step's list, scrolled into sight.
inline ImageButton *starOf(PrescriptionViewController *prescription, qint64 drugId) {
    // Only the list the step currently shows is searched, so a drug missing from datasourceArray
    // gives nullptr.
    const auto &shown = prescription->datasourceArray;
    const auto at = std::find_if(shown.begin(), shown.end(),
                                 [&](const DrugRef &drug) { return drug->drugId() == drugId; });
    if (at == shown.end()) {
        return nullptr;
    }
    StepTable *table = prescription->drugsTableView();
    // The row index is the drug's position in datasourceArray; the table is scrolled to it before
    // its cell is read.
    table->scrollToRow(int(at - shown.begin()));
    auto *cell = static_cast<CatalogItemCell *>(table->cell(int(at - shown.begin())));
    // The star is the cell's accessory view; a missing cell gives nullptr.
    return cell ? static_cast<ImageButton *>(cell->accessoryView()) : nullptr;
}

// The drugs whose rows show a star, read off the rows.
inline QSet<qint64> starredDrugs(PrescriptionViewController *prescription) {
    QSet<qint64> starred;
    for (const DrugRef &drug : prescription->datasourceArray) {
        // Drugs without an id are skipped; each starOf call scrolls, so the table is left at the
        // last drug that has an id.
        ImageButton *star = drug->drugId() ? starOf(prescription, *drug->drugId()) : nullptr;
        if (star && star->isSelected()) {
            // The set collects the star button's view tag rather than the model's drug id, so it
            // reports what the rows themselves carry.
            starred.insert(viewTag(star));
        }
    }
    return starred;
}

class ConsultationRig {
public:
    // With demoCatalogs false the catalog collections stay empty and a test puts its own; the
    // appointments and doctor are written either way.
    explicit ConsultationRig(bool demoCatalogs = true) {
        QString error;
        // Creates a fresh database file; on failure the error is recorded and the constructor
        // returns early, leaving store null and no window shown.
        store = openDocumentStore(QStringLiteral("sqlite:") + m_dir.filePath("clinic.db"),
                                  Configuration(m_dir.filePath("vendara.conf")), &error,
                                  StoreOpenMode::Initialize);
        if (!store) {
            ADD_FAILURE() << error.toStdString();
            return;
        }
        std::vector<DemoDocument> documents =
            DemoClinic::appointments(QDateTime::currentDateTime(), m_dir.filePath("photos"));
        // Copied before the catalogs are appended, so appointment(index) indexes only
        // appointments, which are timed from the current time.
        appointments = documents;
        if (demoCatalogs) {
            for (DemoDocument &catalog : DemoClinic::catalogs(&error)) {
                documents.push_back(std::move(catalog));
            }
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
        documents.push_back(DemoClinic::doctor(DoctorId));
        // put waits for each write, so all data is stored before any scene loads.
        for (const DemoDocument &document : documents) {
            put(document.ref, document.fields);
        }

        // The lambda reads the member at call time, so changing settings after construction
        // reaches the steps.
        registerConsultationSteps(board, *store, [this] { return settings; });
        board.registerScene(QStringLiteral("patientDetails"),
                            [] { return new PatientDetailsStandIn; });
        // Every new caseSheet controller points into this rig, so a later one overwrites what an
        // earlier one received.
        board.registerScene(QStringLiteral("caseSheet"),
                            [this] { return new CaseSheetStandIn(&caseSheet, &caseSheetDone); });
        details = static_cast<PatientDetailsStandIn *>(
            board.instantiateViewController(QStringLiteral("patientDetails")));
        navigation = new NavigationController(details);
        window.resize(1024, 768);
        window.setRootViewController(navigation);
        window.show();
        // The constructor returns only after the first screen has appeared, so start can segue at
        // once.
        waitUntil([this] { return details->isAppeared(); });
    }

    void put(const DocumentRef &ref, const Value::Map &fields) {
        bool done = false;
        // Replace overwrites the whole document; an error fails the test, but the ASSERT below
        // only ends put, not the calling test.
        store->set(ref, fields, DocumentStore::SetMode::Replace, [&](const StoreError *e) {
            EXPECT_FALSE(e) << (e ? e->description.toStdString() : "");
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    DocumentSnapshot get(const QString &collection, const QString &id) {
        DocumentSnapshot result;
        bool done = false;
        // Errors are ignored, and a missing document leaves the snapshot empty, so callers check
        // the fields they need.
        store->getDocument(store->document(collection, id),
                           [&](const DocumentSnapshot *d, const StoreError *) {
                               if (d) {
                                   result = *d;
                               }
                               done = true;
                           });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return result;
    }

    // The demo appointment at `index` (5: in consultation, one diagnosis stored).
    CloudAppointmentData appointment(int index) const {
        // at() throws for an index past the demo appointments, and the conversion's result is
        // dereferenced unchecked.
        const DemoDocument &demo = appointments.at(size_t(index));
        return *appointmentFromDocument(DocumentSnapshot(demo.ref.id, Value(demo.fields)));
    }

    // Waits until a T is on top, has appeared and nothing is animating. On timeout it still
    // returns a top screen that has appeared even while animating; otherwise it returns nullptr.
    template <typename T> T *waitForTop(int ms = 5000) {
        T *screen = nullptr;
        waitUntil(
            [&] {
                screen = qobject_cast<T *>(navigation->topViewController());
                return screen && screen->isAppeared() && !navigation->isAnimating();
            },
            ms);
        return screen && screen->isAppeared() ? screen : nullptr;
    }

    // Passing nullopt starts a consultation with no appointment.
    SymptomsViewController *start(std::optional<CloudAppointmentData> forAppointment) {
        details->appointment = std::move(forAppointment);
        details->performSegue(QStringLiteral("symptoms"), nullptr);
        return waitForTop<SymptomsViewController>();
    }

    ConsultationSettings settings{DoctorId, false, {}};
    std::unique_ptr<DocumentStore> store;
    std::vector<DemoDocument> appointments;
    Storyboard board{QStringLiteral("Main")};
    Window window;
    NavigationController *navigation = nullptr;
    PatientDetailsStandIn *details = nullptr;
    // This stays null until the consultation reaches the caseSheet scene; tests wait for it to
    // become non-null.
    CaseSheetModalRef caseSheet;
    // What the case sheet's "Done" would call: the consultation is filed.
    std::function<void()> caseSheetDone;

private:
    // The database, configuration and photos all live here and are deleted with the rig.
    QTemporaryDir m_dir;
};

// A tap on a row of a step table, where the doctor's finger would land.
inline void tapRow(StepTable *table, int row) {
    table->scrollToRow(row);
    // The cell is read after scrolling so the row is on screen.
    QWidget *cell = table->cell(row);
    // A failed ASSERT only leaves tapRow; the caller's test goes on.
    ASSERT_TRUE(cell) << "no row " << row << " in " << table->objectName().toStdString();
    // The tap lands 30 pixels from the left edge at mid-height, e.g. (30, 22) on a 44-pixel row.
    tap(cell, QPoint(30, cell->height() / 2));
}

// The row whose text label reads `text`, or -1.
inline int rowWithText(StepTable *table, const QString &text) {
    // The match must be exact, so a label with extra text does not count; the table is left
    // scrolled to the last row read.
    for (int row = 0; row < table->rows(); ++row) {
        table->scrollToRow(row);
        for (QLabel *label : table->cell(row)->findChildren<QLabel *>()) {
            if (label->text() == text) {
                return row;
            }
        }
        // This covers cells that are themselves a QLabel rather than holding one.
        if (auto *label = qobject_cast<QLabel *>(table->cell(row));
            label && label->text() == text) {
            return row;
        }
    }
    return -1;
}

// A stroke drawn with the mouse (a desktop's pencil) through `points`, in widget coordinates.
inline void scribble(QWidget *canvas, const QList<QPoint> &points) {
    // points must not be empty, since first() and last() need an element.
    QTest::mousePress(canvas, Qt::LeftButton, {}, points.first());
    for (const QPoint &point : points.mid(1)) {
        // Each move reports the left button as held in buttons() with NoButton as button(), as
        // during a drag, so the canvas sees one continuous stroke.
        QMouseEvent move(QEvent::MouseMove, point, canvas->mapToGlobal(point), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, points.last());
}

} // namespace vendara::test
