/*
 * Checks DateFormatter, which is built from a pattern, a locale and a time zone name, writes a
 * QDateTime as text with string() and reads it back with date(). It also checks NumberFormatter's
 * static currency() and decimal(). Table-driven cases pin down the pattern letters, how the zone
 * shifts wall time, and the per-locale patterns that datePattern() returns for each style.
 */
#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/NumberFormatter.h"

#include <gtest/gtest.h>

using namespace vendara;

namespace {
// Builds the instant in UTC, so each expected string depends only on the formatter's own zone and
// not on the machine's local zone.
QDateTime utc(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}
} // namespace

TEST(DateFormatter, UnicodePatterns) {
    struct Case {
        const char *pattern;
        const char *locale;
        const char *zone;
        QDateTime when;
        QString expected;
    };
    // LLLL is the stand-alone month name, localized in the French case; hh with a is a 12-hour
    // clock, so 21:30 prints as 09:30 PM.
    const Case cases[] = {
        {"dd/MM/yyyy", "en_US", "UTC", utc(2024, 1, 5, 9, 5), QStringLiteral("05/01/2024")},
        {"dd, EEEE", "en_US", "UTC", utc(2024, 1, 5), QStringLiteral("05, Friday")},
        {"LLLL", "en_US", "UTC", utc(2024, 1, 5), QStringLiteral("January")},
        {"LLLL", "fr_FR", "UTC", utc(2024, 2, 5), QStringLiteral("février")},
        {"hh:mm a", "en_US", "UTC", utc(2024, 1, 5, 9, 5), QStringLiteral("09:05 AM")},
        {"hh:mm a", "en_US", "UTC", utc(2024, 1, 5, 21, 30), QStringLiteral("09:30 PM")},
        // The device time zone decides the wall time.
        {"hh:mm a", "en_US", "Asia/Kolkata", utc(2024, 1, 5, 9, 5), QStringLiteral("02:35 PM")},
        {"dd/MM/yyyy", "en_US", "Asia/Kolkata", utc(2024, 1, 5, 20, 0),
         QStringLiteral("06/01/2024")},
        // ISO 8601 weeks: 3 January 2021 (a Sunday) is in week 53 of 2020, 4 January in week 1.
        {"w", "en_US", "UTC", utc(2021, 1, 3), QStringLiteral("53")},
        {"w", "en_US", "UTC", utc(2021, 1, 4), QStringLiteral("1")},
        // Monday is the first day of the week.
        {"e", "en_US", "UTC", utc(2024, 1, 8), QStringLiteral("1")},
        {"e", "en_US", "UTC", utc(2024, 1, 7), QStringLiteral("7")},
    };
    for (const Case &c : cases) {
        // With Asia/Kolkata at UTC+5:30, 09:05 UTC prints as 02:35 PM, and 20:00 UTC becomes 01:30
        // on the next day, so the date moves forward by one.
        DateFormatter formatter(QString::fromLatin1(c.pattern), QString::fromLatin1(c.locale),
                                QString::fromLatin1(c.zone));
        ASSERT_TRUE(formatter.isValid()) << c.pattern;
        EXPECT_EQ(formatter.string(c.when), c.expected) << c.pattern << " " << c.zone;
    }
}

TEST(DateFormatter, ParsesWhatItWrites) {
    DateFormatter formatter(QStringLiteral("dd/MM/yyyy hh:mm a"), QStringLiteral("en_US"),
                            QStringLiteral("Asia/Kolkata"));
    const QDateTime when = utc(2023, 12, 31, 18, 45);
    // string() writes Kolkata wall time, and date() must read it back as the same instant, so
    // parsing applies the zone in reverse. The instant has no seconds because the pattern has
    // none.
    EXPECT_EQ(formatter.date(formatter.string(when)), when);
    EXPECT_FALSE(formatter.date(QStringLiteral("not a date")).isValid());
    EXPECT_EQ(formatter.string(QDateTime()), QString());
}

TEST(NumberFormatter, CurrencyAndDecimalsFollowTheLocale) {
    // With only a locale, the currency follows it: en_IN groups as 1,23,456, en_US groups by
    // thousands, and de_DE swaps the separators and puts the symbol after a no-break space.
    EXPECT_EQ(NumberFormatter::currency(123456.5, QStringLiteral("en_IN")),
              QStringLiteral("₹1,23,456.50"));
    EXPECT_EQ(NumberFormatter::currency(123456.5, QStringLiteral("en_US")),
              QStringLiteral("$123,456.50"));
    EXPECT_EQ(NumberFormatter::currency(1500, QStringLiteral("INR"), QStringLiteral("en_US")),
              QStringLiteral("₹1,500.00"));
    EXPECT_EQ(NumberFormatter::currency(1234.5, QStringLiteral("de_DE")),
              QStringLiteral("1.234,50\u00a0€"));
    EXPECT_EQ(NumberFormatter::decimal(1234567.891, 2, QStringLiteral("en_IN")),
              QStringLiteral("12,34,567.89"));
    // The digit count is a maximum, not a minimum: 0.5 with 3 digits prints no trailing zeros.
    EXPECT_EQ(NumberFormatter::decimal(0.5, 3, QStringLiteral("en_US")), QStringLiteral("0.5"));
}

TEST(DateFormatter, DateStylesFollowTheLocale) {
    struct Case {
        DateFormatter::Style style;
        const char *locale;
        QString expected;
    };
    const Case cases[] = {
        {DateFormatter::Style::Full, "en_US", QStringLiteral("Sunday, December 13, 2026")},
        {DateFormatter::Style::Full, "de_DE", QStringLiteral("Sonntag, 13. Dezember 2026")},
        {DateFormatter::Style::Long, "en_US", QStringLiteral("December 13, 2026")},
        {DateFormatter::Style::Short, "de_DE", QStringLiteral("13.12.26")},
    };
    for (const Case &c : cases) {
        const QString locale = QString::fromLatin1(c.locale);
        const DateFormatter format(DateFormatter::datePattern(c.style, locale), locale,
                                   QStringLiteral("UTC"));
        EXPECT_EQ(format.string(utc(2026, 12, 13, 10)), c.expected) << c.locale;
    }
}
