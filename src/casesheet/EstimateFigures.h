#pragma once

#include <QString>

#include <optional>

namespace vendara {

// The sums of a treatment estimate: the estimated amount less a discount given in percent.
// Nothing is hidden: a discount outside 0 to 100 % or an amount below 0 is kept as given and
// marked invalid. A discount above 100 % would make the payable negative: it is held at 0. A
// negative discount would be a surcharge: it is not applied.
struct EstimateFigures {
    std::optional<qint64> amount;
    std::optional<qint64> discountPercent;
    double discountAmount = 0; // what the discount takes off, as applied
    double payable = 0;
    bool amountValid = true;
    bool discountValid = true;

    static EstimateFigures compute(std::optional<qint64> amount,
                                   std::optional<qint64> discountPercent);
};

// The sums as the sheet writes them, in `locale` (ICU id; empty: the device's).
struct EstimateTexts {
    QString amount;         // "₹12,000.00"; "Not given" without an amount
    QString discount;       // "10 %"; "None" without a discount
    QString discountAmount; // "−₹1,200.00"
    QString payable;
    QString discountNote; // why the discount is invalid; empty when it is valid
    QString amountNote;   // why the amount is invalid; empty when it is valid

    static EstimateTexts of(const EstimateFigures &figures, const QString &locale = {});
};

} // namespace vendara
