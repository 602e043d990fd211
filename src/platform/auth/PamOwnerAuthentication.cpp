/*
 * Authenticates the current operating-system user through PAM on a detached worker thread, and
 * passes each question PAM asks to the prompter handed in. canEvaluatePolicy only checks that a
 * user was found and that the service file exists. evaluatePolicy shares a Conversation between
 * its thread and the converse callback, then runs start, authenticate, account check and end in
 * order, calls the prompter's finished, and replies.
 */
#include "platform/auth/PamOwnerAuthentication.h"

#include <QDir>
#include <QFileInfo>

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string.h>
#include <thread>
#include <unistd.h>

namespace vendara {

namespace {

// Reaches converse through PAM's appdata pointer; once cancelled is set, every later round of the
// conversation fails without asking.
struct Conversation {
    PamOwnerAuthentication::Prompter prompter;
    QString reason;
    QString cancelTitle;
    bool cancelled = false;
};

// PAM conversation callback: returns a calloc'd array with one response per message, which PAM
// then owns; only echo-on and echo-off prompts get an answer.
int converse(int count, const struct pam_message **messages, struct pam_response **responses,
             void *data) {
    auto *conversation = static_cast<Conversation *>(data);
    // After a cancel, a stack of several modules (fingerprint, then password) stops at once
    // instead of asking again.
    if (count <= 0 || conversation->cancelled) {
        return PAM_CONV_ERR;
    }
    // Zeroed memory leaves a null resp for messages that only tell something.
    auto *replies = static_cast<pam_response *>(std::calloc(size_t(count), sizeof(pam_response)));
    if (!replies) {
        return PAM_BUF_ERR;
    }
    for (int i = 0; i < count; ++i) {
        const pam_message *message = messages[i];
        const int style = message->msg_style;
        PamOwnerAuthentication::Prompt prompt{
            conversation->reason, QString::fromUtf8(message->msg ? message->msg : ""),
            style == PAM_PROMPT_ECHO_ON, conversation->cancelTitle};
        if (style == PAM_PROMPT_ECHO_OFF || style == PAM_PROMPT_ECHO_ON) {
            std::optional<QByteArray> answer = conversation->prompter.ask(prompt);
            // Answers already given are wiped before being freed; for example, if message 0 was
            // answered and message 1 is cancelled, replies[0] is wiped and freed.
            if (!answer) {
                conversation->cancelled = true;
                for (int j = 0; j < i; ++j) {
                    if (replies[j].resp) {
                        explicit_bzero(replies[j].resp, std::strlen(replies[j].resp));
                        std::free(replies[j].resp);
                    }
                }
                std::free(replies);
                return PAM_CONV_ERR;
            }
            // strndup copies exactly the answer's bytes and adds the terminator; the prompter's
            // copy is then wiped.
            replies[i].resp = strndup(answer->constData(), size_t(answer->size()));
            explicit_bzero(answer->data(), size_t(answer->size()));
        }
        // Texts PAM only tells (a fingerprint reader's "Place your finger") need no answer;
        // the dialog shows the prompts it asks.
    }
    *responses = replies;
    return PAM_SUCCESS;
}

QString describe(pam_handle_t *handle, int code) {
    return QString::fromUtf8(pam_strerror(handle, code));
}

} // namespace

PamOwnerAuthentication::PamOwnerAuthentication(const QString &service, Prompter prompter)
    : m_service(service)
    , m_user(currentUser())
    , m_prompter(std::move(prompter)) {}

// sysconf gives -1 when there is no fixed limit, and the buffer is then 16384 bytes; the effective
// uid is looked up, and an empty name is returned on any failure.
QString PamOwnerAuthentication::currentUser() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? int(size) : 16384, '\0');
    struct passwd entry {};
    struct passwd *found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return {};
}

QStringList PamOwnerAuthentication::serviceDirectories() {
    // Without PAM_WRAPPER_SERVICE_DIR, the system folders are used even under the wrapper.
    if (qEnvironmentVariable("PAM_WRAPPER") == QLatin1String("1")) {
        const QString wrapped = qEnvironmentVariable("PAM_WRAPPER_SERVICE_DIR");
        if (!wrapped.isEmpty()) {
            return {wrapped};
        }
    }
    return {QStringLiteral("/etc/pam.d"), QStringLiteral("/usr/lib/pam.d")};
}

bool PamOwnerAuthentication::canEvaluatePolicy(Policy, std::optional<Error> *error) {
    if (m_user.isEmpty()) {
        if (error) {
            *error = Error{Error::Code::NotAvailable,
                           QStringLiteral("The current user has no account on this device")};
        }
        return false;
    }
    const QStringList directories = serviceDirectories();
    // The name is joined onto a folder, so anything with a slash, or "." or "..", is never looked
    // up.
    const bool safeName = !m_service.isEmpty() && !m_service.contains(QLatin1Char('/')) &&
                          m_service != QLatin1String("..") && m_service != QLatin1String(".");
    if (safeName) {
        for (const QString &directory : directories) {
            // The first folder that holds the file wins.
            if (QFileInfo(QDir(directory).filePath(m_service)).isFile()) {
                return true;
            }
        }
    }
    if (error) {
        *error = Error{Error::Code::NotAvailable,
                       QStringLiteral("Owner authentication is not set up on this device: the PAM "
                                      "service \"%1\" is not installed in %2")
                           .arg(m_service, directories.join(QStringLiteral(" or ")))};
    }
    return false;
}

void PamOwnerAuthentication::evaluatePolicy(Policy, const QString &localizedReason, Reply reply) {
    auto conversation = std::make_shared<Conversation>();
    conversation->prompter = m_prompter;
    conversation->reason = localizedReason;
    conversation->cancelTitle = localizedCancelTitle();
    const QByteArray service = m_service.toUtf8();
    const QByteArray user = m_user.toLocal8Bit();
    // The thread captures copies and the shared Conversation but not this, so it keeps everything
    // it uses alive after the object is gone.
    std::thread([conversation, service, user, reply = std::move(reply)] {
        pam_conv conv{converse, conversation.get()};
        pam_handle_t *handle = nullptr;
        // Each step runs only if the one before succeeded, so rc holds the first failure.
        int rc = pam_start(service.constData(), user.constData(), &conv, &handle);
        if (rc == PAM_SUCCESS) {
            rc = pam_authenticate(handle, 0);
        }
        if (rc == PAM_SUCCESS) {
            rc = pam_acct_mgmt(handle, 0);
        }
        std::optional<Error> error;
        // A cancel takes precedence over rc, so it reports UserCancel rather than PAM's failure.
        if (conversation->cancelled) {
            error = Error{Error::Code::UserCancel,
                          QStringLiteral("Authentication was canceled by the user")};
        } else if (rc != PAM_SUCCESS) {
            // describe needs the handle, so it runs before pam_end.
            error = Error{Error::Code::AuthenticationFailed, describe(handle, rc)};
        }
        if (handle) {
            pam_end(handle, rc);
        }
        // The prompter's dialog is closed before the caller learns the result.
        if (conversation->prompter.finished) {
            conversation->prompter.finished();
        }
        reply(!error.has_value(), error);
    }).detach();
}

} // namespace vendara
