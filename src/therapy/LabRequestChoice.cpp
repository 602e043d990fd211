/*
 * Holds the list helpers for the lab request screen, kept apart from any widgets. One helper reads
 * a request's id as a number, one collects sorted distinct region names, one filters requests by
 * region, and the rest find or remove entries in a chosen list. Finding and removing a given
 * request compare whole requests with labRequestObject's equality, while removeNumber compares
 * only the parsed numbers.
 */
#include "therapy/LabRequestChoice.h"

#include "platform/base/Console.h"

#include <algorithm>

namespace vendara::LabRequestChoice {

int requestNumber(const labRequestObject &request) {
    if (!request.requestId) {
        return 0;
    }
    bool ok = false;
    // The id is parsed in base 10, so "12" gives 12 and "12a" fails and gives 0. A real id of "0"
    // and an unreadable id therefore both come out as 0.
    const int number = request.requestId->toInt(&ok, 10);
    return ok ? number : 0;
}

QStringList regionNames(const std::vector<labRequestObject> &requests) {
    QStringList names;
    for (const labRequestObject &request : requests) {
        if (!request.regionName) {
            Console::line(QStringLiteral("Lab request \"%1\" (id %2) has no region; not listed")
                              .arg(request.requestName.value_or(QString()),
                                   request.requestId.value_or(QStringLiteral("none"))));
            continue;
        }
        names.append(*request.regionName);
    }
    // Duplicates go before sorting, so {"Spine", "Knee", "Spine"} becomes {"Spine", "Knee"} and
    // then {"Knee", "Spine"}.
    names.removeDuplicates();
    // Ascending text order, as the names are written.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<labRequestObject> requestsForRegion(const std::vector<labRequestObject> &requests,
                                                const QString &region) {
    std::vector<labRequestObject> tests;
    for (const labRequestObject &request : requests) {
        // The match is exact text equality, and a request without a region never matches.
        if (request.regionName && *request.regionName == region) {
            tests.push_back(request);
        }
    }
    return tests;
}

bool removeFirst(std::vector<labRequestObject> &chosen, const labRequestObject &request) {
    // Only the first equal entry is erased, so any later duplicates stay in the list.
    const auto found = std::find(chosen.begin(), chosen.end(), request);
    if (found == chosen.end()) {
        return false;
    }
    chosen.erase(found);
    return true;
}

void removeNumber(std::vector<labRequestObject> &chosen, int number) {
    // When `number` is 0, every request whose id is missing or unreadable is removed as well.
    std::erase_if(chosen, [number](const labRequestObject &request) {
        return requestNumber(request) == number;
    });
}

bool contains(const std::vector<labRequestObject> &chosen, const labRequestObject &request) {
    return std::find(chosen.begin(), chosen.end(), request) != chosen.end();
}

} // namespace vendara::LabRequestChoice
