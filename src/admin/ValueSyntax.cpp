/*
 * Turns the words given to set and add into Values. parse tries each kind in a fixed order: null,
 * booleans, integers, decimals, @ timestamps, then JSON. Anything else is kept as a plain string.
 * parseAssignment splits field=value at its first "=" and parses the right side with parse,
 * passing its error through. shown keeps quoted values in messages short.
 */
#include "admin/ValueSyntax.h"

#include "model/JsonValue.h"

#include <QRegularExpression>

namespace vendara::ValueSyntax {

namespace {
// Errors quote the value, but a long value would bury the message.
QString shown(const QString &text) {
    // Past 60 characters the text is cut to its first 60, followed by "...".
    constexpr qsizetype Longest = 60;
    return text.size() <= Longest ? text : text.left(Longest) + QStringLiteral("...");
}
} // namespace

std::optional<Value> parse(const QString &text, QString *error) {
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    static const QRegularExpression decimal(
        QStringLiteral("^-?([0-9]+\\.[0-9]*|\\.[0-9]+|[0-9]+(\\.[0-9]*)?[eE][-+]?[0-9]+)$"));

    // The order decides ambiguous words: "41" is an integer and "1e3" a double. "nulls", "+5" and
    // " 41" match nothing here and end up as strings.
    if (text == QLatin1String("null")) {
        return Value();
    }
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        return Value(text == QLatin1String("true"));
    }
    // A digit string too large for 64 bits is an error, not a double: "99999999999999999999" fails
    // here.
    if (integer.match(text).hasMatch()) {
        bool ok = false;
        const qint64 i = text.toLongLong(&ok);
        if (!ok) {
            if (error) {
                *error = QStringLiteral("%1 does not fit in a 64-bit integer").arg(shown(text));
            }
            return std::nullopt;
        }
        return Value(i);
    }
    // Accepts "5.", ".5", "-0.25" and exponents; a literal the double reader rejects is reported
    // with its reason.
    if (decimal.match(text).hasMatch()) {
        QString why;
        const auto d = JsonValue::doubleFromLiteral(text.toLatin1(), &why);
        if (!d) {
            if (error) {
                *error = QStringLiteral("%1 is %2").arg(shown(text), why);
            }
            return std::nullopt;
        }
        return Value(*d);
    }
    if (text.startsWith(QLatin1Char('@'))) {
        if (text == QLatin1String("@now")) {
            return Value(Timestamp::now());
        }
        if (auto t = Timestamp::fromIsoString(text.mid(1))) {
            return Value(*t);
        }
        if (error) {
            *error = QStringLiteral("%1 is not a timestamp (use @now or @2026-12-13T09:30:00Z)")
                         .arg(shown(text));
        }
        return std::nullopt;
    }
    if (text.startsWith(QLatin1Char('"')) || text.startsWith(QLatin1Char('[')) ||
        text.startsWith(QLatin1Char('{'))) {
        QString why;
        auto value = JsonValue::parse(text.toUtf8(), &why);
        if (!value && error) {
            *error = QStringLiteral("%1 is not valid JSON: %2").arg(shown(text), why);
        }
        return value;
    }
    // Bare text with no recognised prefix is stored as written.
    return Value(text);
}

std::optional<std::pair<QString, Value>> parseAssignment(const QString &text, QString *error) {
    // The first "=" splits, so "a=b=c" gives field "a" and the string "b=c". Both -1 (no "=") and
    // 0 (an empty name) are refused.
    const int equals = int(text.indexOf(QLatin1Char('=')));
    if (equals <= 0) {
        if (error) {
            *error = QStringLiteral("\"%1\" is not field=value").arg(shown(text));
        }
        return std::nullopt;
    }
    auto value = parse(text.mid(equals + 1), error);
    if (!value) {
        return std::nullopt;
    }
    return std::make_pair(text.left(equals), std::move(*value));
}

} // namespace vendara::ValueSyntax
