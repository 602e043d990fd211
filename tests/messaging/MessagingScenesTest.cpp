/*
 * Checks that registering the main scenes in a storyboard lists Reports, Patient Chat and Internal
 * Chat together and in that order on the home-page chooser. It also checks that the identifiers
 * reports, patientChat and internalChat each build the matching controller class.
 */
#include "app/HomePages.h"
#include "app/MainStoryboard.h"
#include "messaging/PatientChatViewController.h"
#include "messaging/ReportViewController.h"
#include "messaging/internalChatVC.h"
#include "platform/ui/Storyboard.h"
#include "views/AppServices.h"

#include <gtest/gtest.h>

#include <memory>

namespace vendara {
namespace {

TEST(MessagingScenes, PageChooserListsReportsAndBothChats) {
    Storyboard storyboard(QStringLiteral("Main"));
    AppServices services;
    registerMainScenes(storyboard, services);
    QStringList names;
    for (const HomePage &page : availableHomePages(storyboard)) {
        names.append(page.name);
    }
    const qsizetype reports = names.indexOf(QStringLiteral("Reports"));
    // On failure, prints every page name, so a missing or renamed page can be seen.
    ASSERT_GE(reports, 0) << names.join(", ").toStdString();
    // mid(reports, 3) checks that the three pages sit next to each other in this order, wherever
    // that run falls in the list.
    EXPECT_EQ(names.mid(reports, 3), (QStringList{"Reports", "Patient Chat", "Internal Chat"}));

    // Each built controller is owned by a unique_ptr and deleted when the test ends; qobject_cast
    // gives null if the class is wrong.
    std::unique_ptr<ViewController> report(
        storyboard.instantiateViewController(QStringLiteral("reports")));
    EXPECT_TRUE(qobject_cast<ReportViewController *>(report.get()));
    std::unique_ptr<ViewController> patients(
        storyboard.instantiateViewController(QStringLiteral("patientChat")));
    EXPECT_TRUE(qobject_cast<PatientChatViewController *>(patients.get()));
    std::unique_ptr<ViewController> colleagues(
        storyboard.instantiateViewController(QStringLiteral("internalChat")));
    EXPECT_TRUE(qobject_cast<internalChatVC *>(colleagues.get()));
}

} // namespace
} // namespace vendara
