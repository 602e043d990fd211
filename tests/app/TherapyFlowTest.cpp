// A therapy plan in the running application, on the demo clinic's day: the day view's
// "Lab Request" action, two tests, next, three exercises, Done; the clinic's administrator
// sees the plan on the appointment, and the screens start from it again. The week grid's
// options open the same screens for its sample appointment.
#include "AppFlow.h"
#include "ConsultationDriving.h"

#include "appointments/DayViewController.h"
#include "calendar/PopOverOptionsController.h"
#include "calendar/WeekViewController.h"
#include "therapy/ExerciseSelectionViewController.h"
#include "therapy/ExerciseViewController.h"
#include "therapy/LabRequestViewController.h"

#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Swipes the row of the appointment in consultation open and taps `action`; its id.
QString swipeAction(DayViewController *day, const QString &action) {
    // A day without such a row is a non-fatal failure with an empty id. The caller's check on the
    // id then stops the test.
    const int row = consultationRow(day);
    if (row < 0) {
        ADD_FAILURE() << "the demo day has a patient in consultation";
        return {};
    }
    // The id is read from the same row after the tap; an appointment without an id also gives the
    // empty string.
    swipeAndTap(day, row, false, action);
    return day->dataSourceArray().at(row)->appointmentId.value_or(QString());
}

} // namespace

TEST(TherapyFlow, PlanMadeFromTheDayViewIsKeptOnTheAppointmentAndOpensAgain) {
    AppDriver driver;
    ASSERT_NO_FATAL_FAILURE(launchOnDemoDay(driver));
    NavigationController *navigation = driver.navigation();
    auto *day = dayWithAppointments(driver);
    ASSERT_TRUE(day);

    const QString id = swipeAction(day, QStringLiteral("Lab Request"));
    ASSERT_FALSE(id.isEmpty());
    auto *labs = waitForTop<LabRequestViewController>(navigation);
    ASSERT_TRUE(labs);
    ASSERT_TRUE(labs->appointment());
    // Only the first two rows of the test list are tapped, and exactly two must be selected before
    // moving on.
    tap(labs->labRequestTableView()->cellForRow({0, 0}));
    tap(labs->labRequestTableView()->cellForRow({0, 1}));
    ASSERT_EQ(labs->selectedLabRequestArray.size(), 2u);
    tap(labs->nextButton());

    auto *plan = waitForTop<ExerciseViewController>(navigation);
    ASSERT_TRUE(plan);
    // The chooser is pushed over the plan. Going back must return to the same plan object, now
    // holding the three tapped exercises.
    tap(plan->addButton());
    auto *chooser = waitForTop<ExerciseSelectionViewController>(navigation);
    ASSERT_TRUE(chooser);
    for (int row : {0, 2, 5}) {
        tap(chooser->exerciseTableView()->cellForRow({0, row}));
    }
    tap(chooser->backButton());
    ASSERT_EQ(waitForTop<ExerciseViewController>(navigation), plan);
    ASSERT_EQ(plan->selectedExercisesArray.size(), 3u);
    // Done must pop the whole flow to home within 5 s.
    tap(plan->doneButton());
    // Home again, not the login screen below it.
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == driver.home(); }, 5000));

    // Opened again from the day view: the tests and the plan are there.
    const QString again = swipeAction(day, QStringLiteral("Exercise"));
    // The "Exercise" action must open the same appointment that the plan was made for.
    ASSERT_EQ(again, id);
    plan = waitForTop<ExerciseViewController>(navigation);
    ASSERT_TRUE(plan);
    // The plan's rows come in after the screen appears, so the test waits for all three instead of
    // checking once.
    ASSERT_TRUE(waitUntil([&] { return plan->exerciseTableView()->numberOfRows(0) == 3; }));
    tap(plan->backButton());
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == driver.home(); }));
    swipeAction(day, QStringLiteral("Lab Request"));
    labs = waitForTop<LabRequestViewController>(navigation);
    ASSERT_TRUE(labs);
    // The lab screen opened again must show both chosen tests in its selected list.
    ASSERT_TRUE(
        waitUntil([&] { return labs->selectedLabRequestTableView()->numberOfRows(0) == 2; }));
    tap(labs->backButton());
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == driver.home(); }));

    // The application is quit before the administrator command reads the stored appointment. Both
    // the field names and the names of the two tests and three exercises tapped above must appear
    // in its output.
    driver.quit();
    const QString printed = admin({QStringLiteral("get"), QStringLiteral("appointments/") + id});
    for (const QString &shown :
         {QStringLiteral("lab_requests"), QStringLiteral("X-Ray Ankle AP and Lateral"),
          QStringLiteral("X-Ray Foot AP and Oblique"), QStringLiteral("exercise_plan"),
          QStringLiteral("Arm Stretch"), QStringLiteral("Leg Raise"),
          QStringLiteral("Glute Bridge")}) {
        EXPECT_TRUE(printed.contains(shown))
            << shown.toStdString() << " in " << printed.toStdString();
    }
}

// This case logs in without loading the demo day; the week grid's options open the screens for its
// sample appointment.
TEST(TherapyFlow, WeekGridOptionsOpenLabRequestsAndTheExercisePlan) {
    AppDriver driver;
    driver.addAccount(Doctor, Password.toUtf8());
    ASSERT_TRUE(driver.launch());
    driver.logIn(Doctor, Password);
    ASSERT_TRUE(driver.waitForHome());
    NavigationController *navigation = driver.navigation();
    auto *week = driver.showPage<WeekViewController>();
    ASSERT_TRUE(week);
    struct Case {
        const char *option;
        const char *screen;
    };
    // For each option, the pushed screen is found by objectName, and it must have appeared with
    // the navigation no longer animating before its back button is used.
    for (const Case &c : {Case{"Lab Request", "LabRequestViewController"},
                          Case{"Exercise Plan", "ExerciseViewController"}}) {
        SCOPED_TRACE(c.option);
        week->didSelectOption(QString::fromLatin1(c.option));
        ASSERT_TRUE(waitUntil([&] {
            return navigation->topViewController() &&
                   navigation->topViewController()->objectName() == QLatin1String(c.screen) &&
                   navigation->topViewController()->isAppeared() && !navigation->isAnimating();
        }));
        ViewController *screen = navigation->topViewController();
        // The back button comes from whichever of the two screen types is on top; any other screen
        // leaves it null and fails the case.
        QPushButton *back = nullptr;
        if (auto *labs = qobject_cast<LabRequestViewController *>(screen)) {
            back = labs->backButton();
        } else if (auto *plan = qobject_cast<ExerciseViewController *>(screen)) {
            back = plan->backButton();
        }
        ASSERT_TRUE(back);
        tap(back);
        ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == driver.home(); }));
    }
}
