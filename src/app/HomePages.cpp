/*
 * Holds the fixed table of home pages in tab order, each with a name, a scene and an icon. It also
 * filters that table down to the pages whose scene the given storyboard has.
 */
#include "app/HomePages.h"

#include "platform/ui/Storyboard.h"

namespace vendara {

const QList<HomePage> &homePages() {
    // Built on the first call; every caller gets a reference to this same list.
    static const QList<HomePage> pages = {
        {QStringLiteral("Day"), QStringLiteral("dayView"), QStringLiteral("pageDay")},
        {QStringLiteral("Week"), QStringLiteral("weekView"), QStringLiteral("pageWeek")},
        {QStringLiteral("Month"), QStringLiteral("monthView"), QStringLiteral("pageMonth")},
        {QStringLiteral("Reports"), QStringLiteral("reports"), QStringLiteral("pageReports")},
        {QStringLiteral("Patient Chat"), QStringLiteral("patientChat"),
         QStringLiteral("pagePatientChat")},
        {QStringLiteral("Internal Chat"), QStringLiteral("internalChat"),
         QStringLiteral("pageInternalChat")},
        {QStringLiteral("Settings"), QStringLiteral("settings"), QStringLiteral("pageSettings")},
    };
    return pages;
}

QList<HomePage> availableHomePages(const Storyboard &storyboard) {
    QList<HomePage> available;
    for (const HomePage &page : homePages()) {
        // The table's order is kept and missing scenes are skipped, so indices shift. For example,
        // without a "reports" scene, "Patient Chat" becomes index 3.
        if (storyboard.hasScene(page.scene)) {
            available.append(page);
        }
    }
    return available;
}

} // namespace vendara
