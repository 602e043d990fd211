#pragma once

#include "model/SampleRecords.h"

#include <QString>

namespace vendara {

// The texts and picture names of one row of the reports list, every absent field replaced
// by its fallback.
struct ReportRowContent {
    QString profilePicture; // a resource picture name
    QString name;           // "Meera Nair (F)"
    QString age;
    QString complaintTitle; // "Complaint" or "Diagnosis"
    QString complaintDetail;
    QString paidViaPicture; // "payment" + means + "Icon"
    QString paidVia;
    QString appointmentTime;
    QString mobileNumber;
    QString amount;

    bool operator==(const ReportRowContent &) const = default;
};

// The clinic's front-desk number, shown for a report without a phone number.
inline const QString ReportFallbackMobileNumber = QStringLiteral("9845012300");

ReportRowContent reportRowContent(const reportObject &report);

} // namespace vendara
