/*
 * Turns one report record into the display texts of its list row, filling every absent field with
 * a fixed fallback so the cell never has to handle a missing value. The gender becomes one initial
 * in brackets after the name, and the first-visit flag decides whether the row shows the complaint
 * or the diagnosis.
 */
#include "messaging/ReportRowContent.h"

#include <QTextBoundaryFinder>

namespace vendara {

namespace {
QString valueOr(const std::optional<QString> &value, const QString &fallback) {
    return value ? *value : fallback;
}

// The first character as a reader sees it (an accented letter stays whole).
QString firstCharacter(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // A positive boundary marks the end of the first grapheme; otherwise one UTF-16 unit is taken.
    return end > 0 ? text.left(end) : text.left(1);
}
} // namespace

ReportRowContent reportRowContent(const reportObject &report) {
    ReportRowContent row;
    row.profilePicture = valueOr(report.patientId, QStringLiteral("PlaceHolder"));
    const QString gender = report.gender.value_or(QString());
    // Example: gender "Female" gives "Meera Nair (F)"; no gender or an empty one gives "(M)".
    const QString initial = gender.isEmpty() ? QStringLiteral("M") : firstCharacter(gender);
    row.name = valueOr(report.patientName, QStringLiteral("Name")) + QStringLiteral(" (") +
               initial + QLatin1Char(')');
    row.age = valueOr(report.age, QStringLiteral("18"));
    const bool firstVisit = report.isFirstVisit.value_or(false);
    row.complaintTitle = firstVisit ? QStringLiteral("Complaint") : QStringLiteral("Diagnosis");
    // A missing flag counts as a later visit, so the diagnosis is shown; absent text becomes
    // empty, with no fallback word.
    row.complaintDetail = (firstVisit ? report.complaint : report.diagnosis).value_or(QString());
    row.paidVia = valueOr(report.paidVia, QStringLiteral("Cash"));
    // With no means given this is "paymentCashIcon".
    row.paidViaPicture = QStringLiteral("payment") + row.paidVia + QStringLiteral("Icon");
    row.appointmentTime = valueOr(report.appointmentTime, QStringLiteral("08:30AM - 08:40AM"));
    row.mobileNumber = valueOr(report.patientPhoneNumber, ReportFallbackMobileNumber);
    row.amount = valueOr(report.amount, QStringLiteral("1000"));
    return row;
}

} // namespace vendara
