#pragma once

#include "model/SampleRecords.h"
#include "platform/base/TextSearchIndex.h"

#include <QString>

#include <optional>
#include <vector>

namespace vendara {

// What the exercise plan and its chooser do with their lists, apart from the widgets.
namespace ExerciseChoice {

// The catalogue's names, prepared for searching: find(text) gives the positions of the
// entries whose name contains `text`, ignoring case, in catalogue order, and the whole
// catalogue for an empty text. Entries without a name never match a search.
TextSearchIndex nameIndex(const std::vector<exerciseObjectRef> &catalogue);

bool contains(const std::vector<exerciseObjectRef> &list, const exerciseObject &exercise);
// Removes the first exercise equal to `exercise`; false when there was none.
bool removeFirst(std::vector<exerciseObjectRef> &list, const exerciseObject &exercise);

// The banner page to show after paging by `step` (-1 or 1) from page `current`: no wrap
// backwards, and forwards past the last of `pictureCount` pictures back to the first.
int bannerTarget(int current, int step, std::optional<int> pictureCount);

// Number of banner pictures of an exercise (0 without one or without a picture list).
int pictureCount(const exerciseObjectRef &exercise);

} // namespace ExerciseChoice

} // namespace vendara
