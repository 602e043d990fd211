#pragma once

#include "model/TimelineRecords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace vendara {

// Records of one page grouped under their date texts; `keys` in ascending character order of
// the text itself (not by calendar date).
template <class Record> struct DateGroups {
    std::map<QString, std::vector<Record>> byDate;
    QStringList keys;
};

// Groups in list order; a record without a date cannot be placed under a day and is left out.
template <class Record> DateGroups<Record> groupByDate(const std::vector<Record> &records) {
    DateGroups<Record> groups;
    for (const Record &record : records) {
        if (record.date) {
            groups.byDate[*record.date].push_back(record);
        }
    }
    for (const auto &entry : groups.byDate) {
        groups.keys.append(entry.first);
    }
    // QString's operator< compares UTF-16 code units: the text's own character order.
    std::sort(groups.keys.begin(), groups.keys.end());
    return groups;
}

// A single-precision amount in its shortest form with at least one decimal (420 -> "420.0").
QString amountText(float amount);
// "Rs." and the single-precision sum of the amounts (absent ones count 0).
QString estimateTotalText(const std::vector<timelineTreatmentObject> &treatments);
// An amount as currency in the device's locale, with grouping.
QString currencyText(std::optional<qint64> amount);
// "Amount received with thanks by <type> payment".
QString receivedText(const std::optional<QString> &paymentType);

// A date text "dd/MM/yyyy" read in the device's locale and time zone, as the day of month,
// the weekday name and "<month name> <year>"; nullopt when the text is not such a date.
struct DayHeaderText {
    QString day;
    QString weekday;
    QString monthAndYear;
};
std::optional<DayHeaderText> dayHeaderText(const QString &date);

// A case history date: "dd MMM yyyy" in the device's locale and time zone.
QString caseHistoryDate(const QDateTime &when);

} // namespace vendara
