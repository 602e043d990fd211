#include "platform/i18n/NumberFormatter.h"

#include "platform/i18n/IcuConversion.h"

#include <unicode/numfmt.h>

#include <map>
#include <memory>

namespace vendara::NumberFormatter {

namespace {
icu::Locale formattingLocale(const QString &locale) {
    const icu::Locale chosen = toIcuLocale(locale);
    // A device without a locale (LANG=C) is ICU's "en_US_POSIX", which drops grouping
    // separators from amounts; plain US English is what such a device means.
    if (locale.isEmpty() && qstrcmp(chosen.getVariant(), "POSIX") == 0) {
        return icu::Locale(chosen.getLanguage(), chosen.getCountry());
    }
    return chosen;
}

QString format(icu::NumberFormat *formatter, double value) {
    icu::UnicodeString out;
    formatter->format(value, out);
    return fromIcu(out);
}
} // namespace

QString currency(double amount, const QString &locale) {
    // Making an ICU formatter loads locale data; rows format amounts on every reload, so
    // each thread keeps one per locale.
    thread_local std::map<QString, std::unique_ptr<icu::NumberFormat>> formatters;
    std::unique_ptr<icu::NumberFormat> &formatter = formatters[locale];
    if (!formatter) {
        UErrorCode status = U_ZERO_ERROR;
        formatter.reset(
            icu::NumberFormat::createCurrencyInstance(formattingLocale(locale), status));
        if (U_FAILURE(status)) {
            formatter.reset();
            return {};
        }
    }
    return format(formatter.get(), amount);
}

QString currency(double amount, const QString &currencyCode, const QString &locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> formatter(
        icu::NumberFormat::createCurrencyInstance(formattingLocale(locale), status));
    if (U_FAILURE(status)) {
        return {};
    }
    formatter->setCurrency(reinterpret_cast<const char16_t *>(currencyCode.utf16()), status);
    if (U_FAILURE(status)) {
        return {};
    }
    return format(formatter.get(), amount);
}

QString decimal(double value, int maxFractionDigits, const QString &locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> formatter(
        icu::NumberFormat::createInstance(formattingLocale(locale), status));
    if (U_FAILURE(status)) {
        return {};
    }
    formatter->setMaximumFractionDigits(maxFractionDigits);
    return format(formatter.get(), value);
}

} // namespace vendara::NumberFormatter
