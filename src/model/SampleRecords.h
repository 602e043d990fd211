#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vendara {

// Records of the JSON sample files shipped with the app (see SampleFile.h). Field names are
// the files' keys. Every field may be absent, and absent is distinct from 0, false, the empty
// text and the empty list.

// One symptom of a patient. A value: copies are independent, so a screen may change
// `duration` on its own copy.
struct patientSymptomObject {
    std::optional<QString> symptomId;
    std::optional<QString> symptomName;
    std::optional<QString> duration;
    std::optional<QString> regionId;
    std::optional<QString> regionName;

    // All five fields; absent equals absent only.
    bool operator==(const patientSymptomObject &) const = default;
};

// One laboratory test a doctor may request; `regionName` is the group it is listed under.
struct labRequestObject {
    std::optional<QString> requestId;
    std::optional<QString> requestName;
    std::optional<QString> regionId;
    std::optional<QString> regionName;

    // All four fields; absent equals absent only.
    bool operator==(const labRequestObject &) const = default;
};

// A sample appointment. Shared (appointmentObjectRef): several screens hold one instance,
// and a change of `patientCategory` is seen by all of them. The other fields are not
// changed after decoding.
class appointmentObject {
public:
    std::optional<qint64> sortId;
    std::optional<QString> patientId;
    std::optional<QString> patientName;
    std::optional<QString> age;
    std::optional<QString> gender;
    std::optional<QString> patientPhoneNumber;
    std::optional<QString> patientAddress;
    std::optional<qint64> dueAmount;
    std::optional<QString> lastVisited;
    std::optional<bool> isFlagged;
    std::optional<bool> isFirstVisit;
    std::optional<qint64> patientCategory;
    std::optional<QString> appointmentId;
    std::optional<QString> appointmentDate;
    std::optional<QString> appointmentTime;
    std::optional<qint64> appointmentStatus;
    std::optional<QString> checkedInTime;
    std::optional<QString> appointmentNotes;
    std::optional<QString> complaint;
    std::optional<QString> diagnosis;
    std::optional<QString> durationOfComplaint;
    std::optional<QString> severity;
    std::optional<std::vector<patientSymptomObject>> symptoms;
    std::optional<QStringList> reportIds;
};

using appointmentObjectRef = std::shared_ptr<appointmentObject>;

// A sample report: the fields of an appointment without its date, plus what was paid and
// how. Shared and never changed after decoding, hence held through a pointer to const.
class reportObject {
public:
    std::optional<qint64> sortId;
    std::optional<QString> patientId;
    std::optional<QString> patientName;
    std::optional<QString> age;
    std::optional<QString> gender;
    std::optional<QString> patientPhoneNumber;
    std::optional<QString> patientAddress;
    std::optional<qint64> dueAmount;
    std::optional<QString> lastVisited;
    std::optional<bool> isFlagged;
    std::optional<bool> isFirstVisit;
    std::optional<qint64> patientCategory;
    std::optional<QString> appointmentId;
    std::optional<QString> appointmentTime;
    std::optional<qint64> appointmentStatus;
    std::optional<QString> checkedInTime;
    std::optional<QString> amount;
    std::optional<QString> paidVia;
    std::optional<QString> appointmentNotes;
    std::optional<QString> complaint;
    std::optional<QString> diagnosis;
    std::optional<QString> durationOfComplaint;
    std::optional<QString> severity;
    std::optional<std::vector<patientSymptomObject>> symptoms;
    std::optional<QStringList> reportIds;
};

using reportObjectRef = std::shared_ptr<const reportObject>;

// One picture of an exercise. Shared and never changed after decoding.
class exerciseImageObject {
public:
    std::optional<qint64> imageId;
    std::optional<QString> imageUrlString;
    std::optional<QString> mod;
};

using exerciseImageObjectRef = std::shared_ptr<const exerciseImageObject>;

// One exercise of the catalogue. Shared: the exercise plan and its chooser hold the same
// instances. `sets`, `reps`, `time`, `preferredTime` and `writtenImage` are the prescription
// and may change; the other fields are not changed after decoding.
class exerciseObject {
public:
    std::optional<qint64> exerciseId;
    std::optional<QString> exerciseName;
    std::optional<QString> thumbnailUrlString; // an image name among the app's resources
    std::optional<std::vector<exerciseImageObjectRef>> images;
    std::optional<qint64> sets;
    std::optional<qint64> reps;
    std::optional<qint64> time;
    std::optional<QString> preferredTime;
    std::optional<QByteArray> writtenImage;

    // The same exercise: equal `exerciseId`, or both without one. Other fields take no part.
    bool operator==(const exerciseObject &other) const { return exerciseId == other.exerciseId; }
};

using exerciseObjectRef = std::shared_ptr<exerciseObject>;

} // namespace vendara
