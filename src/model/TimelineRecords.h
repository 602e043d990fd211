#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace vendara {

// One entry of a patient's case history; shared, so that a note added later shows in the row
// that holds the entry.
class caseHistoryObjet {
public:
    std::optional<QString> complaint;
    std::optional<QString> date; // "dd MMM yyyy"
    std::optional<bool> isProgressNoteAvailable;
    std::optional<QImage> progressNote;
    // Where a kept note lives in file storage; absent for a note not stored (yet).
    std::optional<QUrl> progressNoteAddress;
    // Its object name in file storage, for fetching the picture again.
    std::optional<QString> progressNoteName;
    std::optional<double> progressNoteScale; // pixels per point of the picture
};
using caseHistoryObjetRef = std::shared_ptr<caseHistoryObjet>;

struct prescriptionObject {
    std::optional<QString> date; // "dd/MM/yyyy"
    std::optional<QString> drugName;
    std::optional<qint64> morningCount;
    std::optional<qint64> afterNoonCount;
    std::optional<qint64> eveningCount;
    std::optional<qint64> nightCount;
    std::optional<QString> takingType;
    std::optional<QString> course;
};

struct labRequests {
    std::optional<QString> date;
    std::optional<QStringList> labRequestArray;
};

struct timelineTreatmentObject {
    std::optional<QString> date;
    std::optional<QString> treatmentName;
    std::optional<float> amount;
};

struct timelineExerciseObject {
    std::optional<QString> date;
    std::optional<QString> thumbnailImage;
    std::optional<QString> exerciseName;
    std::optional<QString> sets;
    std::optional<QString> reps;
    std::optional<QString> time;
};

struct timeLineBillHistoryObject {
    std::optional<QString> date;
    std::optional<QString> receiptNumber;
    std::optional<qint64> paidAmount;
    std::optional<qint64> balanceAmount;
    std::optional<QString> paymentType;
    std::optional<std::vector<timelineTreatmentObject>> treatments;
};

struct timeLineFileObject {
    std::optional<QString> fileId;
    std::optional<QString> fileUrlString; // an image name
};

struct appointmentHistoryObject {
    std::optional<QString> appointmentId;
    std::optional<QString> appointmentDate; // "dd/MM/yyyy"
    std::optional<bool> isFirstVisit;
    std::optional<QString> complaint;
    std::optional<QString> bookedTime;
    std::optional<QString> status;
};

} // namespace vendara
