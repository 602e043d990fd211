/*
 * Checks account names and passwords against the account rules. Each check returns a reason text
 * for the first rule broken, or nullopt when all rules hold.
 */
#include "model/AccountRules.h"

#include <QList>
#include <QStringView>

namespace vendara::AccountRules {

std::optional<QString> checkName(const QString &name) {
    const QString rule = QStringLiteral("an account name has 1 to %1 characters and no spaces "
                                        "or control characters")
                             .arg(MaxNameCharacters);
    if (name.isEmpty()) {
        return QStringLiteral("the account name is empty: ") + rule;
    }
    // Lone surrogates make the text invalid. This check runs before the loop, so toUcs4 sees only
    // whole pairs.
    if (!QStringView(name).isValidUtf16()) {
        return QStringLiteral("the account name is not valid text: ") + rule;
    }
    // Counts code points, so a character outside the Basic Multilingual Plane counts once even
    // though it takes two UTF-16 units.
    qsizetype characters = 0;
    for (const char32_t c : QStringView(name).toUcs4()) {
        ++characters;
        const QChar::Category category = QChar::category(c);
        if (QChar::isSpace(c) || category == QChar::Other_Control ||
            category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            // Upper-case hex padded to four digits: a tab, code 9, becomes "U+0009".
            const QString code = QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
            return QStringLiteral("the account name holds U+%1: ").arg(code) + rule;
        }
    }
    // The length is checked after the scan, so a name that is too long and also holds a space
    // reports the space.
    if (characters > MaxNameCharacters) {
        return QStringLiteral("the account name is %1 characters long: ").arg(characters) + rule;
    }
    return std::nullopt;
}

std::optional<QString> checkPassword(const QByteArray &password) {
    if (password.isEmpty()) {
        return QStringLiteral("the password must not be empty");
    }
    // This counts bytes, not characters: 1024 bytes pass and 1025 fail.
    if (password.size() > MaxPasswordBytes) {
        return QStringLiteral("the password is longer than %1 bytes").arg(MaxPasswordBytes);
    }
    return std::nullopt;
}

} // namespace vendara::AccountRules
