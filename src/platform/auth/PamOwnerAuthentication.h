#pragma once

#include "platform/auth/OwnerAuthentication.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

namespace vendara {

// Owner authentication through PAM for the current operating-system user, with the service
// named in the configuration. Whatever the service stacks (a fingerprint reader, then the
// password) works; the questions PAM asks go to the prompter the program hands in (the app's
// is a dialog).
class PamOwnerAuthentication : public OwnerAuthentication {
public:
    // One question of the PAM conversation.
    struct Prompt {
        QString reason;      // the caller's reason text
        QString message;     // what PAM asks ("Password: ") or tells
        bool echo = false;   // whether the answer may show as typed
        QString cancelTitle; // the cancel button's title
    };
    // Who answers PAM's questions. Both run on the worker thread.
    struct Prompter {
        // Blocks until answered; nullopt means cancelled.
        std::function<std::optional<QByteArray>(const Prompt &)> ask;
        // The conversation is over: close whatever `ask` showed.
        std::function<void()> finished;
    };

    PamOwnerAuthentication(const QString &service, Prompter prompter);

    QString service() const { return m_service; }
    QString user() const { return m_user; }

    bool canEvaluatePolicy(Policy policy, std::optional<Error> *error) override;
    void evaluatePolicy(Policy policy, const QString &localizedReason, Reply reply) override;

    // Where PAM reads service files. Under pam_wrapper (PAM_WRAPPER=1) that is its folder.
    static QStringList serviceDirectories();
    // The current operating-system user's login name.
    static QString currentUser();

private:
    QString m_service;
    QString m_user;
    Prompter m_prompter;
};

} // namespace vendara
