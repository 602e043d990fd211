/*
 * Builds fixed sample records for each timeline page as plain vectors. The dated pages carry their
 * dates as "dd/MM/yyyy" texts, and case history entries carry theirs in the "dd MMM yyyy" form.
 */
#include "timeline/TimelineSamples.h"

namespace vendara::TimelineSamples {

namespace {
// Reads each C string literal as UTF-8 into a QString.
QString text(const char *value) {
    return QString::fromUtf8(value);
}
} // namespace

std::vector<caseHistoryObjetRef> caseHistory() {
    std::vector<caseHistoryObjetRef> entries;
    const std::pair<const char *, const char *> samples[] = {
        {"Neck Pain", "12 Jan 2019"}, {"Back Pain", "03 Apr 2019"}, {"Leg Pain", "19 Apr 2019"}};
    for (const auto &[complaint, date] : samples) {
        auto entry = std::make_shared<caseHistoryObjet>();
        entry->complaint = text(complaint);
        entry->date = text(date);
        // With no note available, each entry's progress-note button stays hidden.
        entry->isProgressNoteAvailable = false;
        entry->progressNote = QImage(); // an empty picture stands in
        entries.push_back(entry);
    }
    return entries;
}

std::vector<prescriptionObject> prescriptions() {
    struct Sample {
        const char *date;
        const char *drug;
        // An absent count reads as 0 when the row is shown, as the first sample's night dose does.
        std::optional<qint64> morning, afternoon, evening, night;
        const char *course;
    };
    // Twelve drugs share four date texts, three drugs each, so grouping by date gives four days of
    // three drugs, each shown as five rows with the title and signature.
    const Sample samples[] = {
        {"19/04/2019", "Aceclofenac 100 mg", 1, 0, 1, std::nullopt, "9 days"},
        {"19/04/2019", "Thiocolchicoside 4 mg", 1, 0, 0, 1, "9 days"},
        {"19/04/2019", "Pantoprazole 40 mg", 1, 0, 0, 0, "9 days"},
        {"05/05/2019", "Etoricoxib 90 mg", 0, 0, 0, 1, "7 days"},
        {"05/05/2019", "Methylcobalamin 1500 mcg", 1, 0, 0, 0, "7 days"},
        {"05/05/2019", "Calcium + Vitamin D3", 0, 1, 0, 0, "7 days"},
        {"03/04/2019", "Diclofenac 50 mg", 1, 0, 1, 0, "5 days"},
        {"03/04/2019", "Tizanidine 2 mg", 0, 0, 0, 1, "5 days"},
        {"03/04/2019", "Rabeprazole 20 mg", 1, 0, 0, 0, "5 days"},
        {"01/01/2019", "Paracetamol 650 mg", 1, 1, 1, 0, "5 days"},
        {"01/01/2019", "Chlorzoxazone 250 mg", 1, 0, 1, 0, "5 days"},
        {"01/01/2019", "Omeprazole 20 mg", 1, 0, 0, 0, "5 days"},
    };
    std::vector<prescriptionObject> drugs;
    for (const Sample &s : samples) {
        // Every drug gets the same "After Food" instruction. The fields follow the order of the
        // record's members.
        drugs.push_back({text(s.date), text(s.drug), s.morning, s.afternoon, s.evening, s.night,
                         QStringLiteral("After Food"), text(s.course)});
    }
    return drugs;
}

std::vector<labRequests> labRequestList() {
    const QStringList first = {QStringLiteral("X-Ray Left Knee AP / Lateral"),
                               QStringLiteral("MRI Left Knee"),
                               QStringLiteral("Vitamin D3 (25-OH) Blood Test"),
                               QStringLiteral("Thyroid Profile (T3, T4, TSH)")};
    // The second request repeats the last three names of the first, so the two sections have 4 and
    // 3 rows.
    return {{QStringLiteral("19/04/2019"), first}, {QStringLiteral("23/07/2019"), first.mid(1)}};
}

std::vector<timelineTreatmentObject> estimates() {
    // Two days of two treatments each, with totals of 420 + 3020 = 3440 and 420 + 4020 = 4440,
    // shown as "Rs.3440.0" and "Rs.4440.0".
    return {
        {QStringLiteral("19/04/2019"), QStringLiteral("Interferential Therapy"), 420.0f},
        {QStringLiteral("19/04/2019"), QStringLiteral("Manual Therapy, 6 sessions"), 3020.0f},
        {QStringLiteral("23/07/2019"), QStringLiteral("Therapeutic Ultrasound"), 420.0f},
        {QStringLiteral("23/07/2019"), QStringLiteral("Knee Rehabilitation Programme"), 4020.0f}};
}

std::vector<timelineExerciseObject> exercises() {
    // Four exercises over two date texts, two per day. The thumbnail field holds an image name.
    return {{QStringLiteral("19/04/2019"), QStringLiteral("exerciseThumbnail-0"),
             QStringLiteral("Static Quadriceps"), QStringLiteral("3"), QStringLiteral("10"),
             QStringLiteral("10 min")},
            {QStringLiteral("19/04/2019"), QStringLiteral("exerciseThumbnail-1"),
             QStringLiteral("Straight Leg Raise"), QStringLiteral("3"), QStringLiteral("12"),
             QStringLiteral("15 min")},
            {QStringLiteral("23/07/2019"), QStringLiteral("exerciseThumbnail-2"),
             QStringLiteral("Heel Slides"), QStringLiteral("2"), QStringLiteral("15"),
             QStringLiteral("10 min")},
            {QStringLiteral("23/07/2019"), QStringLiteral("exerciseThumbnail-3"),
             QStringLiteral("Hamstring Stretch"), QStringLiteral("3"), QStringLiteral("8"),
             QStringLiteral("20 min")}};
}

std::vector<timeLineBillHistoryObject> bills() {
    // The receipts and the dates are paired by index inside the loop, so both arrays must hold at
    // least three items.
    const std::pair<const char *, const char *> receipts[] = {
        {"223421", "Card"}, {"212342", "Cash"}, {"211357", "Card"}};
    const char *dates[] = {"23/07/2019", "05/05/2019", "19/04/2019"};
    std::vector<timeLineBillHistoryObject> bills;
    for (int i = 0; i < 3; ++i) {
        const QString date = text(dates[i]);
        // Each bill has the same two treatments of 5000 and 500, whose sum matches the 5500 given,
        // and a zero amount beside it. Each bill therefore shows five rows.
        bills.push_back({date, text(receipts[i].first), 5500, 0, text(receipts[i].second),
                         std::vector<timelineTreatmentObject>{
                             {date, QStringLiteral("Physiotherapy, 10 sessions"), 5000.0f},
                             {date, QStringLiteral("Consultation"), 500.0f}}});
    }
    return bills;
}

std::vector<timeLineFileObject> files() {
    // Three file records, each a pair of texts.
    return {{QStringLiteral("file0"), QStringLiteral("report0")},
            {QStringLiteral("file1"), QStringLiteral("report1")},
            {QStringLiteral("file2"), QStringLiteral("report2")}};
}

std::vector<appointmentHistoryObject> appointmentHistory() {
    // Four past visits. Only the last one has its flag field set to true.
    return {
        {QStringLiteral("A-1042"), QStringLiteral("23/07/2019"), false, QStringLiteral("LDD/CDD"),
         QStringLiteral("9:00 AM - 9:15 AM"), QStringLiteral("Complete")},
        {QStringLiteral("A-0977"), QStringLiteral("05/05/2019"), false,
         QStringLiteral("Lumbar Spondylosis"), QStringLiteral("10:30 AM - 10:45 AM"),
         QStringLiteral("Complete")},
        {QStringLiteral("A-0931"), QStringLiteral("19/04/2019"), false, QStringLiteral("LDD/CDD"),
         QStringLiteral("11:00 AM - 11:15 AM"), QStringLiteral("Complete")},
        {QStringLiteral("A-0815"), QStringLiteral("01/01/2019"), true,
         QStringLiteral("Low Back Pain"), QStringLiteral("9:00 AM - 9:15 AM"),
         QStringLiteral("Complete")}};
}

} // namespace vendara::TimelineSamples
