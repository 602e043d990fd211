/*
 * Wraps an ICU SimpleDateFormat built from a pattern and locale, with its own calendar in the
 * given time zone using setIsoWeeks. When building the format or the calendar fails, m_impl stays
 * null, and string() and date() then return empty values. The static pattern functions ask ICU for
 * a locale's own date or time pattern at a given style.
 */
#include "platform/i18n/DateFormatter.h"

#include "platform/i18n/IcuConversion.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>

namespace vendara {

struct DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter(const QString &pattern, const QString &locale,
                             const QString &timeZone) {
    const icu::Locale icuLocale = toIcuLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), icuLocale, status);
    if (U_FAILURE(status)) {
        // Leaves m_impl null, which string() and date() treat as "no formatter".
        return;
    }
    // A raw pointer, because adoptCalendar() below takes ownership of it.
    auto *calendar = new icu::GregorianCalendar(createIcuTimeZone(timeZone), icuLocale, status);
    if (U_FAILURE(status)) {
        delete calendar;
        return;
    }
    setIsoWeeks(*calendar);
    // From here the format owns the calendar and deletes it, so it is not deleted again here.
    format->adoptCalendar(calendar);
    m_impl = std::make_unique<Impl>(Impl{std::move(format)});
}

DateFormatter::~DateFormatter() = default;

namespace {
QString localePattern(DateFormatter::Style style, const QString &locale, bool time) {
    const icu::Locale icuLocale = toIcuLocale(locale);
    using Style = DateFormatter::Style;
    // Any style other than Short, Medium or Long gives kFull.
    const icu::DateFormat::EStyle icuStyle = style == Style::Short    ? icu::DateFormat::kShort
                                             : style == Style::Medium ? icu::DateFormat::kMedium
                                             : style == Style::Long   ? icu::DateFormat::kLong
                                                                      : icu::DateFormat::kFull;
    std::unique_ptr<icu::DateFormat> format(
        time ? icu::DateFormat::createTimeInstance(icuStyle, icuLocale)
             : icu::DateFormat::createDateInstance(icuStyle, icuLocale));
    // dynamic_cast also gives null when ICU returned no format, so both cases get the fixed
    // fallback patterns.
    auto *simple = dynamic_cast<icu::SimpleDateFormat *>(format.get());
    if (!simple) {
        return time ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd");
    }
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return fromIcu(pattern);
}
} // namespace

QString DateFormatter::datePattern(Style style, const QString &locale) {
    return localePattern(style, locale, false);
}

QString DateFormatter::timePattern(Style style, const QString &locale) {
    return localePattern(style, locale, true);
}

QString DateFormatter::string(const QDateTime &dateTime) const {
    // An invalid date gives an empty string instead of a formatted instant.
    if (!m_impl || !dateTime.isValid()) {
        return {};
    }
    icu::UnicodeString out;
    m_impl->format->format(toUDate(dateTime), out);
    return fromIcu(out);
}

QDateTime DateFormatter::date(const QString &text) const {
    if (!m_impl) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    // Text that the pattern cannot parse sets a failure status and gives an invalid QDateTime.
    const UDate parsed = m_impl->format->parse(toIcu(text), status);
    if (U_FAILURE(status)) {
        return {};
    }
    return fromUDate(parsed);
}

} // namespace vendara
