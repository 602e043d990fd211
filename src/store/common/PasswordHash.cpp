/*
 * Makes Argon2id hashes with libsodium and checks stored hashes of two forms: Argon2id strings,
 * known by their prefix, and older bcrypt strings of the password's hex SHA-256, checked through
 * crypt_r. check() routes by prefix and reports the old form separately so that the caller can
 * store a new hash. For an empty stored hash or an empty password it still runs one verification
 * against a decoy hash made once per process, so the time spent is alike.
 */
#include "store/common/PasswordHash.h"

#include <QCryptographicHash>

#include <crypt.h>
#include <sodium.h>

#include <memory>
#include <mutex>

namespace vendara::PasswordHash {

namespace {

constexpr const char *Argon2idPrefix = "$argon2id$";

// The pre-version-4 shared-store form: bcrypt ("$2a$") of the SHA-256 of the password in hex.
bool checkOldForm(const QByteArray &stored, const QByteArray &password) {
    // The old form hashed the hex text of the digest, not the raw bytes, so the hex string is what
    // crypt_r gets; the stored hash serves as its setting and salt.
    QByteArray digest = QCryptographicHash::hash(password, QCryptographicHash::Sha256).toHex();
    auto data = std::make_unique<crypt_data>();
    const char *computed = crypt_r(digest.constData(), stored.constData(), data.get());
    bool match = false;
    // crypt_r gives null or a string starting with '*' on failure; a match needs the same length
    // and then a constant-time byte comparison.
    if (computed && computed[0] != '*') {
        const size_t length = qstrlen(computed);
        match = length == size_t(stored.size()) &&
                sodium_memcmp(computed, stored.constData(), length) == 0;
    }
    // The digest and crypt's work area are wiped before returning.
    sodium_memzero(digest.data(), size_t(digest.size()));
    sodium_memzero(data.get(), sizeof(crypt_data));
    return match;
}

// A hash no password is checked against for real: an unknown name costs a full check too,
// so that timing does not tell which names exist.
const QByteArray &standIn() {
    static QByteArray hash;
    static std::once_flag made;
    // Made once from a random hex text; if hashing fails the decoy stays empty and check() then
    // skips the verification.
    std::call_once(made, [] {
        char salt[16];
        randombytes_buf(salt, sizeof salt);
        hash = make(QByteArray(salt, sizeof salt).toHex(), nullptr).value_or(QByteArray());
    });
    return hash;
}

} // namespace

bool initialize(QString *error) {
    if (sodium_init() < 0) {
        if (error) {
            *error = QStringLiteral("libsodium could not be initialised");
        }
        return false;
    }
    return true;
}

std::optional<QByteArray> make(const QByteArray &password, QString *error) {
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits; libsodium writes the salt and these costs into the resulting string
    // itself.
    if (crypto_pwhash_str(out, password.constData(), size_t(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        if (error) {
            *error = QStringLiteral("not enough memory to hash the password");
        }
        return std::nullopt;
    }
    return QByteArray(out);
}

Match check(const QByteArray &stored, const QByteArray &password) {
    if (stored.isEmpty() || password.isEmpty()) {
        const QByteArray &decoy = standIn();
        if (!decoy.isEmpty()) {
            [[maybe_unused]] const int ignored = crypto_pwhash_str_verify(
                decoy.constData(), password.constData(), size_t(password.size()));
        }
        return Match::No;
    }
    if (stored.startsWith(Argon2idPrefix)) {
        return crypto_pwhash_str_verify(stored.constData(), password.constData(),
                                        size_t(password.size())) == 0
                   ? Match::Yes
                   : Match::No;
    }
    // Any "$2" prefix goes to crypt_r; a stored hash of neither form never matches.
    if (stored.startsWith("$2")) {
        return checkOldForm(stored, password) ? Match::YesOldForm : Match::No;
    }
    return Match::No;
}

} // namespace vendara::PasswordHash
