#pragma once

// What the app-flow tests share: the demo clinic's doctor, the clinic's administrator tool run
// beside the application, the application signed in on the demo day, a row of the day swiped
// open, and the automatic log-off driven.
#include "AppDriver.h"

#include "app/AutoLogOff.h"
#include "appointments/DayViewController.h"
#include "views/AppServices.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace vendara::test {

inline const QString Doctor = QStringLiteral("dr.meera");
inline const QString Password = QStringLiteral("Tulsi-garden-17");

// What the clinic's administrator tool prints for `arguments`, run as the clinic's
// administrator would (same configuration as the app under test).
inline QString admin(const QStringList &arguments) {
    QProcess tool;
    tool.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    tool.start(QStringLiteral(VENDARA_ADMIN_BINARY), arguments);
    if (!tool.waitForFinished(30000)) {
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
}

// The doctor's account and the demo clinic, loaded with `vendara-admin demo`; then the
// application launched and the doctor signed in at home.
inline void launchOnDemoDay(AppDriver &driver) {
    driver.addAccount(Doctor, Password.toUtf8());
    const QString loaded = admin({QStringLiteral("demo")});
    ASSERT_TRUE(loaded.contains(QStringLiteral("demo clinic loaded"))) << loaded.toStdString();
    ASSERT_TRUE(driver.launch());
    driver.logIn(Doctor, Password);
    ASSERT_TRUE(driver.waitForHome());
}

// The day page, shown through the page chooser, once its appointments are listed; null (and a
// failure) when none come.
inline DayViewController *dayWithAppointments(AppDriver &driver) {
    auto *day = driver.showPage<DayViewController>();
    if (!day || !waitUntil([&] { return !day->dataSourceArray().isEmpty(); }, 10000)) {
        ADD_FAILURE() << "no day view with appointments";
        return nullptr;
    }
    return day;
}

// The day's first row whose patient is in consultation; -1 when there is none.
inline int consultationRow(DayViewController *day) {
    for (int i = 0; i < day->dataSourceArray().size(); ++i) {
        if (day->dataSourceArray().at(i)->appointmentStatus == 3) {
            return i;
        }
    }
    return -1;
}

// Swipes the row (to the right: leading actions; to the left: trailing) and taps the action.
inline void swipeAndTap(DayViewController *day, int row, bool toTheRight, const QString &action) {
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

// The log-off period written as the settings screen writes it, taking effect at once.
inline void setAutoLogOffPeriod(AppDriver &driver, const char *minutes) {
    ASSERT_TRUE(driver.configuration().setValue(QString::fromLatin1(Configuration::AutoLogOffKey),
                                                QString::fromLatin1(minutes)));
    Q_EMIT driver.app->services().session->autoLogOffChanged();
}

// The login screen once the application has logged off by itself; null if it did not.
inline LoginTableViewController *waitForAutoLogOff(AppDriver &driver, int ms = 15000) {
    AutoLogOff *autoLogOff = driver.app->autoLogOff();
    const auto shown = [autoLogOff] {
        return autoLogOff->lockScreen() && autoLogOff->lockScreen()->isAppeared();
    };
    waitUntil(shown, ms);
    return shown() ? autoLogOff->lockScreen() : nullptr;
}

} // namespace vendara::test
