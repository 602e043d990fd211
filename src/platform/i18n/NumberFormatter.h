#pragma once

#include <QString>

namespace vendara {

// Numbers as text with ICU, in a locale (ICU id such as "en_IN"; empty = the device's).
namespace NumberFormatter {

// Amount in the locale's currency, with its symbol and grouping ("₹1,23,456.50").
QString currency(double amount, const QString &locale = {});
// Amount in a given ISO 4217 currency ("INR"), written the locale's way.
QString currency(double amount, const QString &currencyCode, const QString &locale);
// Plain decimal with the locale's grouping and at most `maxFractionDigits` decimals.
QString decimal(double value, int maxFractionDigits = 3, const QString &locale = {});

} // namespace NumberFormatter

} // namespace vendara
