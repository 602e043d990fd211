/*
 * Builds the "Main" storyboard with registerMainScenes and default AppServices, then checks that
 * the home pages list Week directly followed by Month, with at most "Day" before them. It then
 * instantiates the week, month and popover option scenes, checks their classes, and checks that
 * the popover's button titles equal PopOverOptionsController::options() in order, starting with
 * "Case Sheet".
 */
#include "app/HomePages.h"
#include "app/MainStoryboard.h"
#include "calendar/MonthViewController.h"
#include "calendar/PopOverOptionsController.h"
#include "calendar/WeekViewController.h"
#include "platform/ui/Storyboard.h"
#include "views/AppServices.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vendara;

TEST(CalendarScenes, WeekAndMonthJoinTheHomePagesAfterTheDay) {
    Storyboard board(QStringLiteral("Main"));
    AppServices services;
    registerMainScenes(board, services);
    QStringList names;
    for (const HomePage &page : availableHomePages(board)) {
        names << page.name;
    }
    const qsizetype week = names.indexOf(QStringLiteral("Week"));
    ASSERT_GE(week, 0) << names.join(',').toStdString();
    EXPECT_EQ(names.mid(week, 2), (QStringList{"Week", "Month"}));
    // Only the day view may come before them.
    EXPECT_TRUE(week == 0 || (week == 1 && names.first() == QStringLiteral("Day")));

    // No window owns these controllers, so unique_ptr deletes them when the test ends.
    const std::unique_ptr<ViewController> weekPage(
        board.instantiateViewController(QStringLiteral("weekView")));
    EXPECT_NE(qobject_cast<WeekViewController *>(weekPage.get()), nullptr);
    const std::unique_ptr<ViewController> monthPage(
        board.instantiateViewController(QStringLiteral("monthView")));
    EXPECT_NE(qobject_cast<MonthViewController *>(monthPage.get()), nullptr);
    const std::unique_ptr<ViewController> options(
        board.instantiateViewController(QStringLiteral("popoverOptions")));
    auto *popover = qobject_cast<PopOverOptionsController *>(options.get());
    ASSERT_NE(popover, nullptr);
    QStringList titles;
    for (const auto *button : popover->optionButtons()) {
        titles << button->text();
    }
    EXPECT_EQ(titles, PopOverOptionsController::options());
    EXPECT_EQ(titles.first(), QStringLiteral("Case Sheet"));
}
