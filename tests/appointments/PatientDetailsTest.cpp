/*
 * Tests the patient details screen, which fills its labels from a CloudAppointmentData, sizes its
 * description and reports rows, allows or blocks starting a consultation by status and hands the
 * appointment to the "symptoms" step. The fixture's open() builds each screen from the fixture
 * storyboard inside a navigation stack in a 1024 x 768 window. Tests that open several
 * appointments delete the window between cases, because each call replaces the fixture's window
 * and navigation pointers.
 */
#include "AppointmentsFixture.h"

#include "appointments/PatientDetailsTableViewController.h"
#include "views/AppointmentReceiver.h"
#include "views/CachedImageView.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

using namespace vendara;
using namespace vendara::test;

namespace {
// Where "symptoms" leads until the consultation screens are registered.
struct SymptomsStandIn : ViewController, AppointmentReceiver {
    // Keeps the appointment handed over so the start test can check which one arrived; it stays
    // empty until the details screen passes one on.
    void setAppointment(const CloudAppointmentData &a) override { received = a; }
    std::optional<CloudAppointmentData> received;
};
} // namespace

class PatientDetails : public AppointmentsFixture {
protected:
    // The appointment is set before the screen is placed in a window, so the first appearance
    // already shows its data. Waiting for isAppeared means callers read the labels only after they
    // are filled. Each call overwrites window and navigation, so a caller that opens twice must
    // delete the old window first.
    PatientDetailsTableViewController *open(const CloudAppointmentData &appointment) {
        window = new Window;
        window->resize(1024, 768);
        auto *details = qobject_cast<PatientDetailsTableViewController *>(
            storyboard.instantiateViewController(QStringLiteral("patientDetails")));
        details->setAppointment(appointment);
        navigation = new NavigationController(details);
        window->setRootViewController(navigation);
        window->show();
        waitUntil([&] { return details->isAppeared(); });
        return details;
    }
};

// Rules shown here: the name is first and last name plus "(f)" for "female". An empty address
// falls back to the area. An empty diagnosis list lets the region fill the complaint. Severity
// with no value shows "0". The appointment time fills the duration label. An empty last visit
// hides its stack, and status 2 disables start.
TEST_F(PatientDetails, FillsEveryFieldByItsRule) {
    CloudAppointmentData a;
    a.appointmentId = QStringLiteral("A1");
    a.patientFirstName = QStringLiteral("Grace");
    a.patientLastName = QStringLiteral("Okafor");
    a.patientGender = QStringLiteral("female");
    a.patientImage = QStringLiteral("PlaceHolder");
    a.patientAddress = QString();
    a.patientArea = QStringLiteral("Indiranagar");
    a.region = QStringLiteral("Shoulder pain");
    a.diagnosis = std::vector<Diagnosis>{};
    // The middle symptom has an empty name and is skipped: the names join with a bare comma,
    // giving "Stiffness,Night pain" with no empty entry.
    a.patientSymptoms = std::vector<CloudSymptomObject>{{QStringLiteral("Stiffness"), {}, {}},
                                                        {{}, {}, {}},
                                                        {QStringLiteral("Night pain"), {}, {}}};
    a.appointmentTime = QStringLiteral("10:30 AM");
    a.appointmentStatus = 2;
    a.lastVisitDate = QString();
    // Counted before opening, so the check below shows that the "PlaceHolder" image is set without
    // any image request.
    const int requests = CachedImageView::requestCount();
    PatientDetailsTableViewController *details = open(a);

    EXPECT_EQ(details->nameLabel->text(), QStringLiteral("Grace Okafor (f)"));
    EXPECT_EQ(details->addressLabel->text(), QStringLiteral("Indiranagar"));
    EXPECT_EQ(details->complaintLabel->text(), QStringLiteral("Shoulder pain"));
    EXPECT_EQ(details->symptomsLabel->text(), QStringLiteral("Stiffness,Night pain"));
    EXPECT_EQ(details->severityLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(details->durationLabel->text(), QStringLiteral("10:30 AM"));
    EXPECT_TRUE(details->lastVisitedStack->isHidden());
    EXPECT_FALSE(details->startConsultationButton->isEnabled()) << "waiting patients cannot start";
    EXPECT_FALSE(details->profileImageView->image().isNull());
    EXPECT_EQ(CachedImageView::requestCount(), requests) << "the placeholder is no request";
    // A corner radius of half the width makes the profile image round.
    EXPECT_EQ(details->profileImageView->cornerRadius(), details->profileImageView->width() / 2.0);
    // No description: row hidden; no reports field: the row keeps its 260 points.
    EXPECT_EQ(details->heightForRow({0, PatientDetailsTableViewController::DescriptionRow}), 0);
    EXPECT_EQ(details->heightForRow({0, PatientDetailsTableViewController::ReportsRow}), 260);
    EXPECT_TRUE(details->reportItems().isEmpty());
}

// An absent field and an empty one differ. An empty list collapses the reports row to 0, while an
// absent reports field keeps 260. Text in the description gives -1 for its row, and absent or
// empty text gives 0.
TEST_F(PatientDetails, RowHeightsReportsAndTheStartButton) {
    // Both report entries are the same URL. The check is that each list entry gives its own
    // thumbnail, so two entries give 2.
    const QString photo =
        QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("none.png"))).toString();
    struct Case {
        std::optional<QString> information;
        std::optional<QStringList> reports;
        qreal descriptionHeight, reportsHeight;
        int thumbnails;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Fell on stairs"), QStringList{photo, photo}, -1, 260, 2},
        {QString(), QStringList{}, 0, 0, 0},
        {std::nullopt, std::nullopt, 0, 260, 0},
    };
    for (const Case &c : cases) {
        CloudAppointmentData a;
        a.appointmentInformation = c.information;
        a.clinicalReports = c.reports;
        // Status 3 enables start in every case. With a diagnosis list present, the complaint label
        // joins the diagnosis names with a comma.
        a.appointmentStatus = 3;
        a.severity = 7;
        a.diagnosis = std::vector<Diagnosis>{{1, QStringLiteral("Frozen shoulder"), {}, {}},
                                             {2, QStringLiteral("Bursitis"), {}, {}}};
        PatientDetailsTableViewController *details = open(a);
        EXPECT_EQ(details->heightForRow({0, PatientDetailsTableViewController::DescriptionRow}),
                  c.descriptionHeight);
        EXPECT_EQ(details->heightForRow({0, PatientDetailsTableViewController::ReportsRow}),
                  c.reportsHeight);
        EXPECT_EQ(details->reportItems().size(), c.thumbnails);
        EXPECT_EQ(details->complaintLabel->text(), QStringLiteral("Frozen shoulder,Bursitis"));
        EXPECT_EQ(details->severityLabel->text(), QStringLiteral("7"));
        EXPECT_TRUE(details->startConsultationButton->isEnabled());
        // The window is deleted and cleared before the next case, because open() would otherwise
        // replace the pointer to it.
        delete window;
        window = nullptr;
    }
}

TEST_F(PatientDetails, StartHandsTheAppointmentToTheSymptomsStep) {
    QPointer<SymptomsStandIn> symptoms;
    storyboard.registerScene(QStringLiteral("symptoms"), [&] {
        symptoms = new SymptomsStandIn;
        return symptoms.data();
    });
    storyboard.registerSegue(QStringLiteral("symptoms"), QStringLiteral("symptoms"));
    CloudAppointmentData a;
    a.appointmentId = QStringLiteral("A7");
    a.appointmentStatus = 3;
    PatientDetailsTableViewController *details = open(a);
    tap(details->startConsultationButton);
    ASSERT_TRUE(waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    ASSERT_TRUE(symptoms);
    ASSERT_TRUE(symptoms->received);
    EXPECT_EQ(symptoms->received->appointmentId, QStringLiteral("A7"));
}

// Statuses 2 and 4 disable start and show a reason, and 3 enables it with no reason. Each case
// must keep the whole button inside 1024 x 768, uncovered, with any reason fully shown below it.
TEST_F(PatientDetails, StartButtonStaysOnScreenAndSaysWhyItCannotStart) {
    struct Case {
        std::optional<qint64> status;
        std::optional<QStringList> reports;
        std::optional<QString> information;
        std::optional<QString> hint; // shown under the disabled button
    };
    // Repeated twelve times to make the description row tall, so the cases check that long text
    // does not push the button off screen.
    const QString longText = QStringLiteral("Pain started after a long drive. ").repeated(12);
    const std::vector<Case> cases = {
        // No reports field: the empty reports block keeps its height.
        {2, std::nullopt, std::nullopt, QStringLiteral("Waiting: call the patient in to start")},
        {2, std::nullopt, longText, QStringLiteral("Waiting: call the patient in to start")},
        {3, std::nullopt, longText, std::nullopt},
        {4, QStringList{}, std::nullopt, QStringLiteral("Completed: this consultation is done")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.value_or(-1));
        CloudAppointmentData a;
        a.appointmentId = QStringLiteral("A1");
        a.patientFirstName = QStringLiteral("Grace");
        a.appointmentStatus = c.status;
        a.clinicalReports = c.reports;
        a.appointmentInformation = c.information;
        a.region = QStringLiteral("Cervical radiculopathy");
        PatientDetailsTableViewController *details = open(a);
        // The geometry checks below rely on this window size.
        ASSERT_EQ(window->size(), QSize(1024, 768));
        // Lets layout finish before positions are measured.
        settle(50);

        // The whole button is on the screen and nothing covers it.
        QPushButton *start = details->startConsultationButton;
        const QRect button(start->mapTo(window, QPoint(0, 0)), start->size());
        EXPECT_TRUE(start->isVisible());
        EXPECT_TRUE(window->rect().contains(button))
            << button.y() << "+" << button.height() << " of " << window->height();
        // childAt at the button's centre returns the button only if no other widget lies on top of
        // it there.
        EXPECT_EQ(window->childAt(button.center()), start);
        EXPECT_EQ(start->isEnabled(), !c.hint);

        QLabel *hint = details->startConsultationHintLabel;
        EXPECT_EQ(hint->isVisible(), c.hint.has_value());
        if (c.hint) {
            EXPECT_EQ(hint->text(), *c.hint);
            const QRect line(hint->mapTo(window, QPoint(0, 0)), hint->size());
            EXPECT_TRUE(window->rect().contains(line));
            EXPECT_GE(line.top(), button.bottom()) << "the reason is under the button";
            // A width at least the size hint's width means the reason text is not truncated.
            EXPECT_GE(line.width(), hint->sizeHint().width()) << "the reason is not cut";
            // Tapping the disabled button starts nothing.
            tap(start);
            settle(100);
            // Only the details screen is still on the stack, so the disabled tap pushed nothing.
            EXPECT_EQ(navigation->viewControllers().size(), 1);
        }
        // An empty reports block that shows says so.
        if (details->heightForRow({0, PatientDetailsTableViewController::ReportsRow}) > 0) {
            bool saysNone = false;
            for (QLabel *label : details->reportCollectionView->findChildren<QLabel *>()) {
                saysNone = saysNone || (label->text() == QStringLiteral("No clinical reports") &&
                                        label->isVisible());
            }
            EXPECT_TRUE(saysNone);
        }
        delete window;
        window = nullptr;
    }
}
