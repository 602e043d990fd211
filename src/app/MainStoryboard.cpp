/*
 * Registers the shell's scenes and segues on the storyboard, then calls each screen folder's
 * registration so its scenes join the same board.
 */
#include "app/MainStoryboard.h"

#include "app/HomePages.h"
#include "app/HomeTabBarController.h"
#include "app/LoginTableViewController.h"
#include "app/PageChoser.h"
#include "app/SettingsTableViewController.h"
#include "appointments/AppointmentsScenes.h"
#include "calendar/CalendarScenes.h"
#include "casesheet/CaseSheetScenes.h"
#include "consultation/ConsultationScenes.h"
#include "messaging/MessagingScenes.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "therapy/TherapyScenes.h"
#include "timeline/TimelineScenes.h"
#include "views/AppServices.h"

namespace vendara {

void registerMainScenes(Storyboard &storyboard, AppServices &services) {
    // The factories capture these pointers, so the storyboard and services must outlive every
    // scene they build.
    Storyboard *board = &storyboard;
    AppServices *app = &services;

    // The login screen at the bottom of a navigation stack.
    board->registerScene(QStringLiteral("main"), [board] {
        // Putting login at the bottom of a navigation stack is what lets settings pop back to it
        // on log-out.
        return new NavigationController(board->instantiateViewController(QStringLiteral("login")));
    });
    board->setInitialScene(QStringLiteral("main"));
    board->registerScene(QStringLiteral("login"),
                         [app] { return new LoginTableViewController(*app); });
    // The login screen follows this segue after a sign-in that is not made over a logged-off
    // session.
    board->registerSegue(QStringLiteral("success"), QStringLiteral("homeTabBar"));

    board->registerScene(QStringLiteral("homeTabBar"), [board] {
        // One controller is made per available page, in the same order, so the tab bar pairs page
        // i with controller i.
        const QList<HomePage> pages = availableHomePages(*board);
        QList<ViewController *> controllers;
        for (const HomePage &page : pages) {
            controllers.append(board->instantiateViewController(page.scene));
        }
        return new HomeTabBarController(pages, controllers);
    });
    board->registerScene(QStringLiteral("pageChoser"),
                         [board] { return new PageChoser(availableHomePages(*board)); });

    // Home pages.
    registerAppointmentsScenes(storyboard, services);
    board->registerScene(QStringLiteral("settings"),
                         [app] { return new SettingsTableViewController(*app); });
    registerCalendarScenes(storyboard, services);
    registerConsultationScenes(storyboard, services);
    registerCaseSheetScenes(storyboard, services);
    registerTherapyScenes(storyboard, services);
    registerTimelineScenes(storyboard, services);
    registerMessagingScenes(storyboard, services);
}

} // namespace vendara
