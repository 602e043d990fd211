// The consultation steps in a demo state: choices made, notes written, and each popup open.
#include "ConsultationScreenshots.h"
#include "ConsultationDriving.h"

#include "admin/DemoClinic.h"
#include "app/AutoLogOff.h"
#include "appointments/PatientDetailsTableViewController.h"
#include "consultation/AddDiagnosisViewController.h"
#include "consultation/DiagnosisViewController.h"
#include "consultation/DurationPicker.h"
#include "consultation/ExaminationViewController.h"
#include "consultation/PrescriptionViewController.h"
#include "consultation/SelectedDrugCell1.h"
#include "consultation/StepControls.h"
#include "consultation/StepTable.h"
#include "consultation/SymptomCells.h"
#include "consultation/SymptomsViewController.h"
#include "model/AppointmentMapping.h"
#include "model/DocumentStore.h"
#include "platform/ui/AlertController.h"

#include <QtMath>

#include <cmath>

namespace vendara::test {

namespace {

// Handwriting-like ink: each word a run of cursive loops on a slanted line, some letters tall.
Stroke word(QPointF start, int letters, qreal size, const Ink &ink, int seed) {
    // A stroke of `letters * 18 + 1` points: for 4 letters, 73 points with t running from -π to
    // 7π.
    Stroke stroke;
    stroke.ink = ink;
    // x advances r per radian, so each letter, one full turn, moves 2πr, about 1.885 × size;
    // `line` spaces words with the same figure.
    const qreal r = size * 0.3;
    const int perLetter = 18;
    for (int i = 0; i <= letters * perLetter; ++i) {
        // From the baseline before the first letter to the baseline after the last.
        const qreal t = -M_PI + i * 2 * M_PI / perLetter;
        // The clamp keeps the final point, i = letters × 18, on the last letter rather than on one
        // past it.
        const int letter = qMin(i / perLetter, letters - 1);
        // Because 7 ≡ 1 (mod 6), the shape follows the letter index, offset by 0 for even seeds
        // and 3 for odd ones: with seed 1, letter 0 gives shape 3 (0.7) and letter 1 gives shape 4
        // (0.4).
        const int shape = (letter * 7 + seed * 3) % 6;
        const qreal d = size * (shape == 0 ? 0.95 : shape == 3 ? 0.7 : 0.4);
        // Each loop rises from the baseline (cos t = -1) to 2d above it; t starts and ends at odd
        // multiples of π, so every word starts and ends on the baseline.
        const qreal y = start.y() - d * (1 + std::cos(t));
        // The -d·sin t term makes the loop turn back on itself, and the height term leans higher
        // points to the right by 0.22 per pixel.
        const qreal x = start.x() + r * (t + M_PI) - d * std::sin(t) + (start.y() - y) * 0.22;
        // 0.6 ± 0.35 spans 0.25 to 0.95, inside the [0.25, 1] bound, and the time grows by 1/140
        // per point.
        const qreal pressure = 0.6 + 0.35 * std::sin(i * 0.23 + seed);
        stroke.points.push_back({QPointF(x, y), qBound(0.25, pressure, 1.0), i / 140.0});
    }
    return stroke;
}

// `words` holds letter counts, one word per entry, each with its own seed (seed + i).
void line(Drawing &drawing, QPointF start, const QList<int> &words, qreal size, const Ink &ink,
          int seed) {
    qreal x = start.x();
    for (int i = 0; i < words.size(); ++i) {
        drawing.append(word(QPointF(x, start.y()), words[i], size, ink, seed + i));
        // The advance is a word's width plus a gap of 1.4 × size: 4 letters at size 12 give about
        // 90.5 + 16.8 = 107.3 pixels.
        x += words[i] * size * 0.3 * 2 * M_PI + size * 1.4;
    }
}

// Drawn lines use a steady pressure of 0.8, and their time grows by 1/60 per point.
Stroke polyline(const QList<QPointF> &points, const Ink &ink) {
    Stroke stroke;
    stroke.ink = ink;
    for (int i = 0; i < points.size(); ++i) {
        stroke.points.push_back({points[i], 0.8, i / 60.0});
    }
    return stroke;
}

Stroke ellipse(QPointF centre, qreal rx, qreal ry, const Ink &ink) {
    QList<QPointF> points;
    // 49 points at steps of 2π/46 end about two steps past the start, so the last two retrace the
    // beginning.
    for (int i = 0; i <= 48; ++i) {
        const qreal a = i * 2 * M_PI / 46; // a little past the start, as a hand closes it
        points << centre + QPointF(rx * std::cos(a), ry * std::sin(a));
    }
    return polyline(points, ink);
}

const Ink BlackPen{Ink::Kind::Pen, QColor(0x1c, 0x1c, 0x1e), 2.6};
const Ink BluePen{Ink::Kind::Pen, QColor(0x1f, 0x5f, 0xbf), 2.6};
const Ink RedPen{Ink::Kind::Pen, QColor(0xd0, 0x3b, 0x3b), 3.0};
// The marker's colour has alpha 110 and its width is 14, so it shades the writing under it rather
// than hiding it.
const Ink Marker{Ink::Kind::Marker, QColor(255, 214, 10, 110), 14};

Drawing symptomNotes() {
    Drawing d;
    line(d, {40, 60}, {4, 3, 6, 2, 5, 3}, 12, BlackPen, 1);
    line(d, {40, 110}, {6, 4, 3, 7, 2}, 12, BlackPen, 7);
    line(d, {40, 160}, {3, 5, 4}, 12, BluePen, 3);
    // A red underline just below the third line, whose baseline is at 160.
    d.append(polyline({{36, 170}, {110, 172}, {190, 171}, {262, 174}}, RedPen));
    return d;
}

Drawing examinationNotes() {
    Drawing d;
    line(d, {50, 70}, {5, 3, 6}, 13, BlackPen, 2);
    line(d, {50, 125}, {3, 6, 2, 4}, 13, BlackPen, 5);
    line(d, {50, 180}, {7, 3, 4}, 13, BlackPen, 9);
    line(d, {50, 235}, {4, 4, 5}, 13, BluePen, 11);
    line(d, {50, 290}, {2, 6, 3, 3}, 13, BlackPen, 4);
    // A sketch of the lower back: the spine, a tender spot circled, an arrow down the leg.
    d.append(polyline({{560, 60}, {556, 120}, {560, 180}, {566, 240}, {562, 300}}, BlackPen));
    // Five crossbars 52 apart, from y 72 to about 284, across the spine line.
    for (int i = 0; i < 5; ++i) {
        d.append(polyline({{540, 72.0 + i * 52}, {582, 76.0 + i * 52}}, BlackPen));
    }
    d.append(ellipse({566, 250}, 34, 26, RedPen));
    // The shaft of the arrow, then its head, which closes at about (668, 390).
    d.append(polyline({{600, 262}, {650, 330}, {668, 390}}, RedPen));
    d.append(polyline({{652, 372}, {668, 392}, {676, 366}}, RedPen));
    // A highlight running under the third line, whose baseline is at 180.
    d.append(polyline({{46, 176}, {330, 176}}, Marker));
    return d;
}

Drawing diagnosisNotes() {
    Drawing d;
    line(d, {40, 70}, {5, 7, 3}, 12, BlackPen, 4);
    line(d, {40, 125}, {3, 4, 6, 5}, 12, BlackPen, 8);
    // A loop around the first line of the diagnosis notes, whose baseline is at 70.
    d.append(ellipse({150, 58}, 120, 30, BluePen));
    return d;
}

Drawing prescriptionNotes() {
    Drawing d;
    line(d, {40, 80}, {4, 6, 3, 5}, 14, BlackPen, 6);
    line(d, {40, 145}, {7, 2, 4}, 14, BlackPen, 12);
    line(d, {40, 210}, {5, 3, 6}, 14, BluePen, 13);
    return d;
}

} // namespace

void consultationScreenshots(AppDriver &driver, ScreenshotRecorder &save) {
    DocumentStore *store = driver.app->services().documents;
    // The demo doctor, whose favourite drugs come first.
    if (driver.app->services().configuration.doctorId().isEmpty()) {
        driver.app->services().configuration.setValue(QStringLiteral("doctor_id"),
                                                      QStringLiteral("DemoDoctor0000000001"));
    }
    NavigationController *navigation = driver.navigation();
    // Without a store or a screen on top, no document is written and no picture is taken.
    if (!store || !navigation || !navigation->topViewController()) {
        return;
    }
    // The demo clinic's catalogs, day and doctor.
    QString error;
    std::vector<DemoDocument> documents = DemoClinic::catalogs(&error);
    // The patients' portraits, as the demo clinic installs them.
    const QString photos = driver.path(QStringLiteral("data/demo-photos"));
    if (!DemoClinic::installPhotos(photos, &error)) {
        qWarning("demo portraits not installed: %s", qPrintable(error));
    }
    // The appointments are built around the current time, so they fall on today's day view.
    const auto appointments = DemoClinic::appointments(QDateTime::currentDateTime(), photos);
    documents.insert(documents.end(), appointments.begin(), appointments.end());
    documents.push_back(DemoClinic::doctor(driver.app->services().configuration.doctorId()));
    // Each write's callback counts down, with or without an error, and the wait ends when every
    // write has answered.
    int pending = int(documents.size());
    for (const DemoDocument &document : documents) {
        store->set(document.ref, document.fields, DocumentStore::SetMode::Replace,
                   [&](const StoreError *) { --pending; });
    }
    waitUntil([&] { return pending == 0; });
    // `at` throws if the demo day has fewer than six appointments.
    const DemoDocument &consulting = appointments.at(5);
    const CloudAppointmentDataRef appointment =
        appointmentFromDocument(DocumentSnapshot(consulting.ref.id, Value(consulting.fields)));

    // The patient details of an appointment in consultation; their start button opens the
    // symptoms.
    auto *details = qobject_cast<PatientDetailsTableViewController *>(
        navigation->topViewController()->storyboard()->instantiateViewController(
            QStringLiteral("patientDetails")));
    if (!details) {
        return;
    }
    details->setAppointment(*appointment);
    navigation->pushViewController(details, true);
    details = waitForTop<PatientDetailsTableViewController>(navigation);
    // A start button that is missing or disabled ends the run with a line on standard error.
    if (!details || !details->startConsultationButton->isEnabled()) {
        QTextStream(stderr) << "the consultation cannot start\n";
        return;
    }
    tap(details->startConsultationButton);
    auto *symptoms = waitForTop<SymptomsViewController>(navigation);
    if (!symptoms) {
        return;
    }
    waitUntil([&] { return symptoms->symptomsTableView()->rows() > 0; }, 10000);
    settle(300);
    // `tapRowNamed` results are not checked here: a missing row prints a line, and the run goes
    // on.
    tapRowNamed(symptoms->regionTableView(), QStringLiteral("Lower back"));
    tapRowNamed(symptoms->symptomsTableView(), QStringLiteral("Low back pain"));
    tapRowNamed(symptoms->symptomsTableView(), QStringLiteral("Numbness in the leg"));
    tapRowNamed(symptoms->symptomsTableView(), QStringLiteral("Morning stiffness"));
    // The cast trusts the selected table to hold symptom cells, in the order the symptoms were
    // tapped.
    auto *first =
        static_cast<selectedSymptomsCell *>(symptoms->selectedSymptomsTableView()->cell(0));
    // Two steps up on the first symptom's duration, then its period set to "Week" directly through
    // the picker callback.
    tap(first->durationStepper->incrementButton());
    tap(first->durationStepper->incrementButton());
    symptoms->durationPeriodPicked({0, 1}, QStringLiteral("Week"));
    symptoms->symptomsScribbleSpace()->setDrawing(symptomNotes());
    save(QStringLiteral("SymptomsViewController"));

    auto *third =
        static_cast<selectedSymptomsCell *>(symptoms->selectedSymptomsTableView()->cell(2));
    // The third symptom's picker is opened, pictured, and then closed by its third button; the
    // wait lets it go before "next".
    tap(third->durationPeriodButton);
    save(QStringLiteral("SymptomsViewController-durationPicker"));
    if (auto *picker = qobject_cast<DurationPicker *>(symptoms->presentedViewController())) {
        tap(picker->buttons().value(2));
    }
    waitUntil([&] { return !symptoms->presentedViewController(); });

    tap(symptoms->nextButton());
    auto *examination = waitForTop<ExaminationViewController>(navigation);
    examination->examinationScribbleSpace()->setDrawing(examinationNotes());
    save(QStringLiteral("ExaminationViewController"));

    // Logged off with the examination open: the login screen covers it; the same doctor
    // signing in again finds the same picture.
    AutoLogOff *autoLogOff = driver.app->autoLogOff();
    // The doctor is read before the log-off so the lock screen and the sign-in can be compared
    // with it.
    const QString doctor = driver.app->services().signedInDoctor;
    autoLogOff->logOff();
    LoginTableViewController *lock = autoLogOff->lockScreen();
    waitUntil([&] { return lock && lock->isAppeared(); });
    // The check returns an empty string when the lock screen shows this doctor, and otherwise the
    // message that is recorded with the picture.
    save(QStringLiteral("LoginTableViewController-autoLogOff"), {[&] {
             return lock && lock->loginField()->text() == doctor && !doctor.isEmpty()
                        ? QString()
                        : QStringLiteral("no login screen over the examination");
         }});
    if (lock) {
        // The password typed is the one the driver last used to sign in.
        driver.type(lock->passwordField(), driver.lastPassword());
        tap(lock->logInButton());
        waitUntil([&] { return !autoLogOff->lockScreen() && examination->isAppeared(); }, 10000);
        settle(400);
    }
    // The picture after unlocking is saved with a check that the same doctor is signed in, and
    // with the name of the examination picture taken before the log-off.
    save(QStringLiteral("ExaminationViewController-afterUnlock"),
         {[&] {
              return driver.app->services().signedInDoctor == doctor
                         ? QString()
                         : QStringLiteral("not signed in again");
          },
          QStringLiteral("ExaminationViewController")});

    tap(examination->nextButton());
    auto *diagnosis = waitForTop<DiagnosisViewController>(navigation);
    waitUntil([&] { return diagnosis->regionTableView()->rows() > 0; }, 10000);
    settle(300);
    tapRowNamed(diagnosis->regionTableView(), QStringLiteral("Lower back"));
    tapRowNamed(diagnosis->diagnosisTableView(), QStringLiteral("Mechanical low back pain"));
    tapRowNamed(diagnosis->diagnosisTableView(), QStringLiteral("Sciatica"));
    diagnosis->diagnosisScribbleSpace()->setDrawing(diagnosisNotes());
    save(QStringLiteral("DiagnosisViewController"));

    // The menu is opened, pictured, and closed, and then the screen settles before the next tap.
    tap(diagnosis->menuButton());
    save(QStringLiteral("DiagnosisViewController-menu"));
    diagnosis->closeMenu();
    settle(300);

    tap(diagnosis->addDiagnosisButton());
    AddDiagnosisViewController *popup = nullptr;
    waitUntil([&] {
        popup = qobject_cast<AddDiagnosisViewController *>(diagnosis->presentedViewController());
        return popup && popup->isAppeared();
    });
    if (popup) {
        tap(popup->existingRegionField());
        save(QStringLiteral("AddDiagnosisViewController-regions"));
        tapRowNamed(popup->regionInputTableView(), QStringLiteral("Lower back"));
        // The first diagnosis goes in field 0, and the added row gives field 1 for the second.
        QTest::keyClicks(popup->inputField(0), QStringLiteral("Sacroiliac joint dysfunction"));
        tap(popup->addRowButton());
        QTest::keyClicks(popup->inputField(1), QStringLiteral("Facet joint syndrome"));
        save(QStringLiteral("AddDiagnosisViewController"));
        popup->closePopUp();
        waitUntil([&] { return !diagnosis->presentedViewController(); });
    }

    tap(diagnosis->nextButton());
    auto *prescription = waitForTop<PrescriptionViewController>(navigation);
    waitUntil([&] { return prescription->drugsTableView()->rows() > 0; }, 10000);
    settle(300);
    // The cell indices below assume the template's drugs come first, in order, with the tapped
    // vitamin fourth.
    tapRowNamed(prescription->templatesTableView(), QStringLiteral("Acute pain"));
    tapRowNamed(prescription->drugsTableView(), QStringLiteral("Vitamin D3 60000 IU"));
    settle(100);
    auto *selected = prescription->selectedDrugsTableView();
    auto *ibuprofen = static_cast<SelectedDrugCell1 *>(selected->cell(0));
    tap(ibuprofen->morningButton);
    // The morning count is set to "1/2" from the quantity menu the morning button opens.
    tap(buttonWithText(prescription->menuController(), QStringLiteral("1/2")));
    auto *pantoprazole = static_cast<SelectedDrugCell1 *>(selected->cell(1));
    tap(pantoprazole->foodTypeButton);
    tap(buttonWithText(prescription->pickerContentView, QStringLiteral("Before")));
    prescription->prescriptionScribbleSpace()->setDrawing(prescriptionNotes());
    save(QStringLiteral("PrescriptionViewController"));

    auto *vitamin = static_cast<SelectedDrugCell1 *>(selected->cell(3));
    // The vitamin's night button opens the same menu, which is pictured and then hidden without a
    // choice.
    tap(vitamin->nightButton);
    save(QStringLiteral("PrescriptionViewController-quantityMenu"));
    prescription->menuController()->hideMenu();

    tap(vitamin->foodTypeButton);
    save(QStringLiteral("PrescriptionViewController-foodPicker"));
    prescription->closePicker();

    tap(prescription->searchButton());
    // Two letters typed into the search field show the filtered drugs, and "cancel" then closes
    // the search.
    QTest::keyClicks(prescription->medicineSearchBar()->textField(), QStringLiteral("ol"));
    save(QStringLiteral("PrescriptionViewController-search"));
    tap(prescription->medicineSearchBar()->cancelButton());
    settle(400);

    // Back at the patient and starting her consultation again: the one in progress, kept on
    // the tablet, is offered back.
    navigation->popToViewController(details, false);
    settle(200);
    tap(details->startConsultationButton);
    if (auto *again = waitForTop<SymptomsViewController>(navigation)) {
        AlertController *alert = nullptr;
        waitUntil([&] {
            alert = qobject_cast<AlertController *>(again->presentedViewController());
            return alert && alert->isAppeared();
        });
        save(QStringLiteral("SymptomsViewController-resume"), {[&] {
                 return alert && alert->buttons().size() == 2 &&
                                alert->buttons()[0]->text().startsWith(
                                    QStringLiteral("Resume the consultation started at "))
                            ? QString()
                            : QStringLiteral("the consultation in progress is not offered");
             }});
        if (alert) {
            // The first button resumes, and the wait expects the prescription step on top again.
            tap(alert->buttons().value(0));
            waitForTop<PrescriptionViewController>(navigation);
            settle(200);
        }
    }

    // The stack is cut back to its second controller, leaving nothing of this consultation on it.
    navigation->popToViewController(navigation->viewControllers().value(1), false);
    settle(200);
}

} // namespace vendara::test
