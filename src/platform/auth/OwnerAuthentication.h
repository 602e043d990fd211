#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vendara {

// Authentication of the device's owner (fingerprint, or the owner's password as fallback).
// A context is used for one evaluation; make a new one for the next.
class OwnerAuthentication {
public:
    enum class Policy { DeviceOwnerAuthentication = 2 };

    struct Error {
        enum class Code { AuthenticationFailed, UserCancel, NotAvailable, SystemError };
        Code code = Code::AuthenticationFailed;
        QString localizedDescription;
    };
    // Called on a worker thread, never on the main thread.
    using Reply = std::function<void(bool success, std::optional<Error> error)>;

    virtual ~OwnerAuthentication() = default;

    QString localizedCancelTitle() const { return m_cancelTitle; }
    void setLocalizedCancelTitle(const QString &title) { m_cancelTitle = title; }

    // False, with the reason in `error`, when the device cannot authenticate its owner.
    virtual bool canEvaluatePolicy(Policy policy, std::optional<Error> *error) = 0;
    // Asks the owner, showing `localizedReason`; `reply` arrives on a worker thread.
    virtual void evaluatePolicy(Policy policy, const QString &localizedReason, Reply reply) = 0;

private:
    QString m_cancelTitle;
};

} // namespace vendara
