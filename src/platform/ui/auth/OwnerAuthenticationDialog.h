#pragma once

#include "platform/auth/PamOwnerAuthentication.h"
#include "platform/ui/ViewController.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vendara {

// The dialog in which owner authentication asks its questions: the reason text, what the
// system asks ("Password: "), an answer field and the cancel button.
class OwnerAuthenticationDialog : public ViewController {
    Q_OBJECT
public:
    using Answer = std::function<void(std::optional<QByteArray>)>;

    OwnerAuthenticationDialog(const PamOwnerAuthentication::Prompt &prompt, Answer answer);
    ~OwnerAuthenticationDialog() override;

    // Asks `prompt` again in this dialog (the next question of the same conversation).
    void ask(const PamOwnerAuthentication::Prompt &prompt, Answer answer);

    QLineEdit *answerField() const { return m_field; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }

    QSize sizeHint() const override { return {340, 230}; }

    // A prompter that shows this dialog in the key window and waits for the owner.
    static PamOwnerAuthentication::Prompter prompter();
    // From any thread: closes the dialog that is open, if any.
    static void closeAll();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void answer(bool confirmed);

    PamOwnerAuthentication::Prompt m_prompt;
    Answer m_answer;
    QLabel *m_reason = nullptr;
    QLabel *m_message = nullptr;
    QLineEdit *m_field = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};

} // namespace vendara
