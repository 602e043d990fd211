/*
 * List helpers for the exercise plan and chooser: name searching, equality-based membership and
 * removal, and banner paging arithmetic.
 */
#include "therapy/ExerciseChoice.h"

#include <algorithm>

namespace vendara::ExerciseChoice {

TextSearchIndex nameIndex(const std::vector<exerciseObjectRef> &catalogue) {
    QStringList names;
    names.reserve(qsizetype(catalogue.size()));
    for (const exerciseObjectRef &exercise : catalogue) {
        // An empty string for a missing name keeps the index positions aligned with the catalogue.
        names.append(exercise->exerciseName.value_or(QString()));
    }
    return TextSearchIndex(names);
}

bool contains(const std::vector<exerciseObjectRef> &list, const exerciseObject &exercise) {
    // Compares the exercises by value through operator==, not by pointer.
    return std::any_of(list.begin(), list.end(),
                       [&](const exerciseObjectRef &entry) { return *entry == exercise; });
}

bool removeFirst(std::vector<exerciseObjectRef> &list, const exerciseObject &exercise) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const exerciseObjectRef &entry) {
        return *entry == exercise;
    });
    if (found == list.end()) {
        return false;
    }
    list.erase(found);
    return true;
}

// Example: current 0, step -1 gives -1, clamped to 0. Current 2, step 1 with 3 pictures gives 3,
// wrapped to 0. Without a count there is no forward wrap.
int bannerTarget(int current, int step, std::optional<int> pictureCount) {
    int target = current + step;
    if (target == -1) {
        target = 0;
    }
    if (pictureCount && target == *pictureCount) {
        target = 0;
    }
    return target;
}

int pictureCount(const exerciseObjectRef &exercise) {
    // A null reference or a missing picture list both give 0.
    return exercise && exercise->images ? int(exercise->images->size()) : 0;
}

} // namespace vendara::ExerciseChoice
