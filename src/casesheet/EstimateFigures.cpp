/*
 * Works out the sums of a treatment estimate and then the strings the sheet shows for them.
 * compute must run first, because EstimateTexts::of reads only its result, including the two
 * validity flags that decide which warning notes are filled. Invalid inputs are kept as given, and
 * only their effect on the payable sum is limited.
 */
#include "casesheet/EstimateFigures.h"

#include "platform/i18n/NumberFormatter.h"

#include <QObject>

#include <algorithm>

namespace vendara {

EstimateFigures EstimateFigures::compute(std::optional<qint64> amount,
                                         std::optional<qint64> discountPercent) {
    EstimateFigures figures;
    figures.amount = amount;
    figures.discountPercent = discountPercent;
    // A missing amount counts as 0 in the arithmetic, but figures.amount stays empty, so the text
    // reads "Not given" rather than a zero sum.
    const double base = amount ? double(*amount) : 0;
    figures.amountValid = !amount || *amount >= 0;
    const qint64 percent = discountPercent.value_or(0);
    figures.discountValid = percent >= 0 && percent <= 100;
    // Only a positive percent is applied, so a negative one leaves discountAmount at 0. For
    // example, 12000 at 10 gives 1200 off and 10800 payable.
    if (percent > 0) {
        figures.discountAmount = base * double(percent) / 100.0;
    }
    // This clamp holds the payable sum at zero for discounts above 100 %. For example, 1000 at 150
    // takes off 1500, and max(0, -500) gives 0.
    figures.payable = std::max(0.0, base - figures.discountAmount);
    return figures;
}

EstimateTexts EstimateTexts::of(const EstimateFigures &figures, const QString &locale) {
    EstimateTexts texts;
    const auto money = [&locale](double value) { return NumberFormatter::currency(value, locale); };
    texts.amount = figures.amount ? money(double(*figures.amount)) : QObject::tr("Not given");
    texts.discount = figures.discountPercent
                         ? NumberFormatter::decimal(double(*figures.discountPercent), 0, locale) +
                               QStringLiteral(" %")
                         : QObject::tr("None");
    // The true minus sign U+2212 marks a sum that is taken off. When nothing is taken off, a plain
    // zero sum is shown with no sign.
    texts.discountAmount = figures.discountAmount > 0
                               ? QStringLiteral("\u2212") + money(figures.discountAmount)
                               : money(0);
    texts.payable = money(figures.payable);
    if (!figures.discountValid) {
        // discountValid is false only above 100 or below 0, so a percent that is present and above
        // 100 picks the first note and every other invalid case picks the second.
        texts.discountNote =
            figures.discountPercent && *figures.discountPercent > 100
                ? QObject::tr("Invalid discount: more than 100 %. The amount payable is held at "
                              "%1.")
                      .arg(money(0))
                : QObject::tr("Invalid discount: below 0 %. It is not applied.");
    }
    if (!figures.amountValid) {
        texts.amountNote =
            QObject::tr("Invalid amount: below 0. The amount payable is held at %1.").arg(money(0));
    }
    return texts;
}

} // namespace vendara
