#pragma once

#include "model/SampleRecords.h"

#include <QStringList>

#include <vector>

namespace vendara {

// What the lab requests screen does with its lists, apart from the widgets.
namespace LabRequestChoice {

// The test's number: `requestId` read as a decimal integer, 0 when absent or not a number.
int requestNumber(const labRequestObject &request);

// The distinct region names, sorted. A test without a region cannot be listed under one: it
// is left out, with one console line naming it.
QStringList regionNames(const std::vector<labRequestObject> &requests);

// The tests of region `region`, in file order.
std::vector<labRequestObject> requestsForRegion(const std::vector<labRequestObject> &requests,
                                                const QString &region);

// Removes the first entry equal to `request`; false when there was none.
bool removeFirst(std::vector<labRequestObject> &chosen, const labRequestObject &request);

// Removes every entry whose number is `number`, keeping the order of the rest.
void removeNumber(std::vector<labRequestObject> &chosen, int number);

bool contains(const std::vector<labRequestObject> &chosen, const labRequestObject &request);

} // namespace LabRequestChoice

} // namespace vendara
