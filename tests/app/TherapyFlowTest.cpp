// A therapy plan in the running application, on the demo clinic's day: the day view's
// "Lab Request" action, two tests, next, three exercises, Done; the clinic's administrator
// sees the plan on the appointment, and the screens start from it again. The week grid's
// options open the same screens for its sample appointment.
#include "AppDriver.h"
#include "ConsultationDriving.h"

#include "appointments/DayViewController.h"
#include "calendar/PopOverOptionsController.h"
#include "calendar/WeekViewController.h"
#include "therapy/ExerciseSelectionViewController.h"
#include "therapy/ExerciseViewController.h"
#include "therapy/LabRequestViewController.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScrollBar>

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

// Swipes the row of the appointment in consultation open and taps `action`; its id.
QString swipeAction(DayViewController *day, const QString &action) {
    int row = -1;
    for (int i = 0; i < day->dataSourceArray().size(); ++i) {
        if (day->dataSourceArray().at(i)->appointmentStatus == 3) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        ADD_FAILURE() << "the demo day has a patient in consultation";
        return {};
    }
    QWidget *cell = day->dataTableView->cellForRow({0, row});
    day->dataTableView->ensureWidgetVisible(cell);
    drag(cell, QPoint(cell->width() - 60, cell->height() / 2), -cell->width() / 2);
    waitUntil([&] { return !day->dataTableView->swipeActionButtons().isEmpty(); });
    tap(buttonWithText(day->dataTableView, action));
    return day->dataSourceArray().at(row)->appointmentId.value_or(QString());
}

} // namespace

TEST(TherapyFlow, PlanMadeFromTheDayViewIsKeptOnTheAppointmentAndOpensAgain) {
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

    const QString id = swipeAction(day, QStringLiteral("Lab Request"));
    ASSERT_FALSE(id.isEmpty());
    auto *labs = waitForTop<LabRequestViewController>(navigation);
    ASSERT_TRUE(labs);
    ASSERT_TRUE(labs->appointment());
    tap(labs->labRequestTableView()->cellForRow({0, 0}));
    tap(labs->labRequestTableView()->cellForRow({0, 1}));
    ASSERT_EQ(labs->selectedLabRequestArray.size(), 2u);
    tap(labs->nextButton());

    auto *plan = waitForTop<ExerciseViewController>(navigation);
    ASSERT_TRUE(plan);
    tap(plan->addButton());
    auto *chooser = waitForTop<ExerciseSelectionViewController>(navigation);
    ASSERT_TRUE(chooser);
    for (int row : {0, 2, 5}) {
        tap(chooser->exerciseTableView()->cellForRow({0, row}));
    }
    tap(chooser->backButton());
    ASSERT_EQ(waitForTop<ExerciseViewController>(navigation), plan);
    ASSERT_EQ(plan->selectedExercisesArray.size(), 3u);
    tap(plan->doneButton());
    // Home again, not the login screen below it.
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == driver.home(); }, 5000));

    // Opened again from the day view: the tests and the plan are there.
    const QString again = swipeAction(day, QStringLiteral("Exercise"));
    ASSERT_EQ(again, id);
    plan = waitForTop<ExerciseViewController>(navigation);
    ASSERT_TRUE(plan);
    ASSERT_TRUE(waitUntil([&] { return plan->exerciseTableView()->numberOfRows(0) == 3; }));
    tap(plan->backButton());
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == driver.home(); }));
    swipeAction(day, QStringLiteral("Lab Request"));
    labs = waitForTop<LabRequestViewController>(navigation);
    ASSERT_TRUE(labs);
    ASSERT_TRUE(
        waitUntil([&] { return labs->selectedLabRequestTableView()->numberOfRows(0) == 2; }));
    tap(labs->backButton());
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == driver.home(); }));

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
