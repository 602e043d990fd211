/*
 * Checks reportRowContent, which turns a reportObject into the texts and picture names shown in a
 * report row. One test sets every field and expects each to be copied through, with the gender's
 * initial added after the name. The other starts each case from that same full report, changes one
 * or two fields, and checks the fallback chosen. An absent optional gets a fallback, while a
 * present but empty string is shown as it is. A gender with a combining accent keeps the accent on
 * its initial.
 */
#include "messaging/ReportRowContent.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vendara {
namespace {

// what labels the trace; change edits a fresh full report; check inspects the row built from it.
struct RowCase {
    const char *what;
    std::function<void(reportObject &)> change;
    std::function<void(const ReportRowContent &)> check;
};

// A report with every field the row reads.
reportObject fullReport() {
    reportObject report;
    report.patientId = QStringLiteral("patient03");
    report.patientName = QStringLiteral("Lena Fischer");
    report.age = QStringLiteral("28");
    report.gender = QStringLiteral("Female");
    report.patientPhoneNumber = QStringLiteral("+91 98450 11203");
    report.isFirstVisit = true;
    report.appointmentTime = QStringLiteral("10:00AM - 10:15AM");
    report.amount = QStringLiteral("800");
    report.paidVia = QStringLiteral("UPI");
    report.complaint = QStringLiteral("Neck stiffness");
    report.diagnosis = QStringLiteral("Cervical strain");
    return report;
}

TEST(ReportRowContent, EveryFieldShownAsWritten) {
    const ReportRowContent row = reportRowContent(fullReport());
    EXPECT_EQ(row.profilePicture, "patient03");
    // "(F)" is the first letter of "Female" added after the name.
    EXPECT_EQ(row.name, "Lena Fischer (F)");
    EXPECT_EQ(row.age, "28");
    EXPECT_EQ(row.complaintTitle, "Complaint");
    EXPECT_EQ(row.complaintDetail, "Neck stiffness");
    // "UPI" selects the UPI payment picture.
    EXPECT_EQ(row.paidViaPicture, "paymentUPIIcon");
    EXPECT_EQ(row.paidVia, "UPI");
    EXPECT_EQ(row.appointmentTime, "10:00AM - 10:15AM");
    EXPECT_EQ(row.mobileNumber, "+91 98450 11203");
    EXPECT_EQ(row.amount, "800");
}

TEST(ReportRowContent, FallbacksAndRules) {
    const std::vector<RowCase> cases = {
        {"absent first-visit flag shows the diagnosis",
         [](reportObject &r) { r.isFirstVisit.reset(); },
         [](const ReportRowContent &row) {
             // An absent first-visit flag is treated like a follow-up: the row shows the
             // diagnosis.
             EXPECT_EQ(row.complaintTitle, "Diagnosis");
             EXPECT_EQ(row.complaintDetail, "Cervical strain");
         }},
        {"a follow-up visit shows the diagnosis", [](reportObject &r) { r.isFirstVisit = false; },
         [](const ReportRowContent &row) {
             EXPECT_EQ(row.complaintTitle, "Diagnosis");
             EXPECT_EQ(row.complaintDetail, "Cervical strain");
         }},
        {"a first visit without a complaint shows empty text",
         [](reportObject &r) { r.complaint.reset(); },
         [](const ReportRowContent &row) {
             EXPECT_EQ(row.complaintTitle, "Complaint");
             // A first visit keeps the Complaint title even when the complaint text is absent.
             EXPECT_EQ(row.complaintDetail, "");
         }},
        {"paid by card", [](reportObject &r) { r.paidVia = QStringLiteral("Card"); },
         [](const ReportRowContent &row) {
             EXPECT_EQ(row.paidViaPicture, "paymentCardIcon");
             EXPECT_EQ(row.paidVia, "Card");
         }},
        {"no means of payment reads as cash", [](reportObject &r) { r.paidVia.reset(); },
         [](const ReportRowContent &row) {
             // An absent payment means is shown as Cash with the cash picture.
             EXPECT_EQ(row.paidViaPicture, "paymentCashIcon");
             EXPECT_EQ(row.paidVia, "Cash");
         }},
        {"empty gender gives M", [](reportObject &r) { r.gender = QString(); },
         [](const ReportRowContent &row) { EXPECT_EQ(row.name, "Lena Fischer (M)"); }},
        {"absent gender gives M", [](reportObject &r) { r.gender.reset(); },
         [](const ReportRowContent &row) { EXPECT_EQ(row.name, "Lena Fischer (M)"); }},
        {"Female with no age",
         [](reportObject &r) {
             r.patientName = QStringLiteral("N");
             r.age.reset();
         },
         [](const ReportRowContent &row) {
             EXPECT_EQ(row.name, "N (F)");
             // An absent age shows "18".
             EXPECT_EQ(row.age, "18");
         }},
        {"an accented initial stays whole",
         [](reportObject &r) { r.gender = QStringLiteral("E\u0301tranger"); },
         [](const ReportRowContent &row) { EXPECT_EQ(row.name, "Lena Fischer (E\u0301)"); }},
        {"no name", [](reportObject &r) { r.patientName.reset(); },
         [](const ReportRowContent &row) { EXPECT_EQ(row.name, "Name (F)"); }},
        {"no patient id shows the placeholder", [](reportObject &r) { r.patientId.reset(); },
         [](const ReportRowContent &row) { EXPECT_EQ(row.profilePicture, "PlaceHolder"); }},
        {"no time, phone or amount",
         [](reportObject &r) {
             r.appointmentTime.reset();
             r.patientPhoneNumber.reset();
             r.amount.reset();
         },
         [](const ReportRowContent &row) {
             // Absent time, phone and amount each get a fixed fallback; the phone fallback is a
             // named constant that must be exactly ten digits.
             EXPECT_EQ(row.appointmentTime, "08:30AM - 08:40AM");
             EXPECT_EQ(row.mobileNumber, ReportFallbackMobileNumber);
             EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{10}$"))
                             .match(row.mobileNumber)
                             .hasMatch());
             EXPECT_EQ(row.amount, "1000");
         }},
        {"empty texts are shown as they are, not replaced",
         [](reportObject &r) {
             r.age = QString();
             r.amount = QString();
         },
         [](const ReportRowContent &row) {
             // Ages and amounts that are present but empty are not replaced by the fallbacks.
             EXPECT_EQ(row.age, "");
             EXPECT_EQ(row.amount, "");
         }},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new full report, so no change carries over into the next case.
        reportObject report = fullReport();
        c.change(report);
        c.check(reportRowContent(report));
    }
}

} // namespace
} // namespace vendara
