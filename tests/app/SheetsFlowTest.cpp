// The estimate sheet and the general examination form reached from the day view of the
// running application, as a doctor reaches them: the estimate popover's confirm button and
// the "Prescription" swipe action.
#include "AppFlow.h"
#include "ConsultationDriving.h"

#include "appointments/DayViewController.h"
#include "appointments/EstimatePopOverController.h"
#include "casesheet/EstimationViewController.h"
#include "casesheet/TamselTableViewController.h"
#include "platform/ui/ink/ScribbleCanvas.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

TEST(Sheets, EstimateConfirmOpensTheSheetAndPrescriptionOpensTheExaminationForm) {
    AppDriver driver;
    ASSERT_NO_FATAL_FAILURE(launchOnDemoDay(driver));
    NavigationController *navigation = driver.navigation();
    auto *day = dayWithAppointments(driver);
    ASSERT_TRUE(day);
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
