// The estimate sheet and the general examination form reached from the day view of the
// running application, as a doctor reaches them: the estimate popover's confirm button and
// the "Prescription" swipe action.
#include "AppDriver.h"
#include "ConsultationDriving.h"

#include "appointments/DayViewController.h"
#include "appointments/EstimatePopOverController.h"
#include "casesheet/EstimationViewController.h"
#include "casesheet/TamselTableViewController.h"
#include "platform/ScribbleCanvas.h"

#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

const QString Doctor = QStringLiteral("dr.meera");
const QString Password = QStringLiteral("Tulsi-garden-17");

QString admin(const QStringList &arguments) {
    QProcess tool;
    tool.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    tool.start(QStringLiteral(VENDARA_ADMIN_BINARY), arguments);
    if (!tool.waitForFinished(30000)) {
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
}

// Swipes the row (to the right: leading actions; to the left: trailing) and taps the action.
void swipeAndTap(DayViewController *day, int row, bool toTheRight, const QString &action) {
    QWidget *cell = day->dataTableView->cellForRow({0, row});
    ASSERT_TRUE(cell);
    day->dataTableView->ensureWidgetVisible(cell);
    const int y = cell->height() / 2;
    if (toTheRight) {
        drag(cell, QPoint(60, y), cell->width() / 2);
    } else {
        drag(cell, QPoint(cell->width() - 60, y), -cell->width() / 2);
    }
    ASSERT_TRUE(waitUntil([&] { return buttonWithText(day->dataTableView, action) != nullptr; }))
        << action.toStdString();
    tap(buttonWithText(day->dataTableView, action));
}

} // namespace

TEST(Sheets, EstimateConfirmOpensTheSheetAndPrescriptionOpensTheExaminationForm) {
    AppDriver driver;
    driver.addAccount(Doctor, Password.toUtf8());
    const QString loaded = admin({QStringLiteral("demo")});
    ASSERT_TRUE(loaded.contains(QStringLiteral("demo clinic loaded"))) << loaded.toStdString();
    ASSERT_TRUE(driver.launch());
    driver.logIn(Doctor, Password);
    ASSERT_TRUE(driver.waitForHome());
    NavigationController *navigation = driver.navigation();
    auto *day = driver.showPage<DayViewController>();
    ASSERT_TRUE(day);
    ASSERT_TRUE(waitUntil([&] { return !day->dataSourceArray().isEmpty(); }, 10000));
    int row = -1;
    for (int i = 0; i < day->dataSourceArray().size(); ++i) {
        const CloudAppointmentData &a = *day->dataSourceArray().at(i);
        if (a.appointmentStatus == 3 && a.diagnosis && !a.diagnosis->empty()) {
            row = i;
            break;
        }
    }
    ASSERT_GE(row, 0) << "the demo day has a patient in consultation with a diagnosis";
    const CloudAppointmentData appointment = *day->dataSourceArray().at(row);

    // The estimate: typed in the popover and confirmed.
    swipeAndTap(day, row, true, QStringLiteral("Estimate"));
    EstimatePopOverController *popover = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        popover = qobject_cast<EstimatePopOverController *>(day->presentedViewController());
        return popover && popover->isAppeared();
    }));
    QTest::keyClicks(popover->estimateAmountField, QStringLiteral("18500"));
    QTest::keyClicks(popover->discountPercentageField, QStringLiteral("10"));
    tap(popover->okButton);
    auto *sheet = waitForTop<EstimationViewController>(navigation);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->amount, 18500);
    EXPECT_EQ(sheet->discount, 10);
    ASSERT_TRUE(sheet->diagnosis && sheet->appointment);
    EXPECT_EQ(sheet->diagnosis->size(), appointment.diagnosis->size());
    EXPECT_EQ(sheet->appointment->appointmentId, appointment.appointmentId);
    EXPECT_EQ(sheet->estimateTableView()->numberOfRows(0), 6);
    EXPECT_DOUBLE_EQ(sheet->content().figures.payable, 16650);
    tap(sheet->backButton());
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == driver.home(); }));

    // The general examination form, for the same patient, with the first area ready.
    swipeAndTap(day, row, false, QStringLiteral("Prescription"));
    auto *form = waitForTop<TamselTableViewController>(navigation);
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->appointment);
    EXPECT_EQ(form->appointment->appointmentId, appointment.appointmentId);
    EXPECT_TRUE(form->canvasView1->isFirstResponder());
    EXPECT_EQ(form->tableView()->numberOfRows(0), 11);
}
