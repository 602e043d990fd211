#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

namespace vendara {

// Dates as text with ICU, from Unicode patterns ("dd/MM/yyyy", "dd, EEEE", "LLLL",
// "hh:mm a"). The calendar is ISO 8601: weeks start on Monday, the first week of a year is
// the first with four days.
class DateFormatter {
public:
    // `locale` is an ICU locale id ("en_IN"); empty means the device locale. `timeZone` is an
    // IANA id; empty means the device time zone.
    explicit DateFormatter(const QString &pattern, const QString &locale = {},
                           const QString &timeZone = {});
    ~DateFormatter();
    DateFormatter(const DateFormatter &) = delete;
    DateFormatter &operator=(const DateFormatter &) = delete;

    // Lengths of a date as the locale writes it.
    enum class Style { Short, Medium, Long, Full };
    // The locale's own pattern for a date of that length (en_US Full: "EEEE, MMMM d, y");
    // `locale` as above.
    static QString datePattern(Style style, const QString &locale = {});
    // The same for a time of day (en_US Short: "h:mm a", de_DE Short: "HH:mm").
    static QString timePattern(Style style, const QString &locale = {});

    bool isValid() const { return m_impl != nullptr; }
    QString string(const QDateTime &dateTime) const;
    // The instant the text names, or an invalid QDateTime when it does not fit the pattern.
    QDateTime date(const QString &text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vendara
