/*
 * Turns timeline records into display text: amounts, estimate totals, currency, the payment line,
 * and the dates of day headers and case history entries. Each date formatter is a function-local
 * static, built on first use and then reused.
 */
#include "timeline/TimelineRules.h"

#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/NumberFormatter.h"

#include <charconv>

namespace vendara {

QString amountText(float amount) {
    char buffer[64];
    // With no format given, to_chars writes the shortest text that reads back to the same float,
    // which can be a plain integer such as 420 or an exponent form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, amount);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // Adds ".0" only to plain integer output, so 420 becomes "420.0" while 3440.5, exponent forms,
    // inf and nan stay as written.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan"))) {
        text += QLatin1String(".0");
    }
    return text;
}

QString estimateTotalText(const std::vector<timelineTreatmentObject> &treatments) {
    float sum = 0;
    for (const auto &treatment : treatments) {
        // Sums in float, so large totals can lose cents: 420 + 3020 gives "Rs.3440.0".
        sum += treatment.amount.value_or(0.0f);
    }
    return QStringLiteral("Rs.") + amountText(sum);
}

QString currencyText(std::optional<qint64> amount) {
    // An absent amount shows as a zero currency value.
    return NumberFormatter::currency(double(amount.value_or(0)));
}

QString receivedText(const std::optional<QString> &paymentType) {
    // An absent payment type leaves two spaces between "by" and "payment".
    return QStringLiteral("Amount received with thanks by ") + paymentType.value_or(QString()) +
           QStringLiteral(" payment");
}

std::optional<DayHeaderText> dayHeaderText(const QString &date) {
    static const DateFormatter reader(QStringLiteral("dd/MM/yyyy"));
    const QDateTime when = reader.date(date);
    // Exactly the pattern: the reader is lenient (trailing text, day 31 of February).
    if (!when.isValid() || reader.string(when) != date) {
        return std::nullopt;
    }
    static const DateFormatter day(QStringLiteral("dd"));
    static const DateFormatter weekday(QStringLiteral("EEEE"));
    static const DateFormatter month(QStringLiteral("MMMM"));
    static const DateFormatter year(QStringLiteral("yyyy"));
    return DayHeaderText{day.string(when), weekday.string(when),
                         month.string(when) + QLatin1Char(' ') + year.string(when)};
}

QString caseHistoryDate(const QDateTime &when) {
    static const DateFormatter formatter(QStringLiteral("dd MMM yyyy"));
    return formatter.string(when);
}

} // namespace vendara
