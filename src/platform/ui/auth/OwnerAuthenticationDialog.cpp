/*
 * Shows the questions of a PAM owner-authentication conversation and hands each answer back to the
 * thread that waits for it. The prompter's ask posts its work to the main queue and then blocks on
 * a future. The future is fulfilled when the dialog calls its Answer with the typed bytes, or with
 * nullopt on cancel. At most one dialog is open, held in openDialog, and later questions of the
 * same conversation are asked in it again. closeAll, wired up as the prompter's finished,
 * dismisses it.
 */
#include "platform/ui/auth/OwnerAuthenticationDialog.h"

#include "platform/base/Console.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <future>
#include <string.h>

namespace vendara {

namespace {
// The one open dialog; the guarded pointer turns null once the dialog is destroyed, so the next
// question opens a new one.
QPointer<OwnerAuthenticationDialog> openDialog;

// explicit_bzero overwrites the characters in a way the compiler may not drop as a dead store, so
// the typed answer is erased rather than only released.
void wipe(QString &text) {
    if (!text.isEmpty()) {
        explicit_bzero(text.data(), size_t(text.size()) * sizeof(QChar));
    }
    text.clear();
}
} // namespace

OwnerAuthenticationDialog::OwnerAuthenticationDialog(const PamOwnerAuthentication::Prompt &prompt,
                                                     Answer answer)
    : m_prompt(prompt)
    , m_answer(std::move(answer)) {
    setObjectName(QStringLiteral("ownerAuthenticationDialog"));
    setModalPresentationStyle(ModalPresentationStyle::Alert);
    // Alert style shows a small centred card, sized here from sizeHint (340 by 230).
    setPreferredContentSize(sizeHint());
}

void OwnerAuthenticationDialog::viewDidLoad() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    auto *icon =
        new ImageView(Assets::image(QStringLiteral("ownerLock"), QStringLiteral("logo")), this);
    icon->setContentMode(ImageView::ContentMode::AspectFit);
    icon->setFixedSize(40, 40);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_reason = new QLabel(this);
    m_reason->setFont(Theme::font(17, QFont::DemiBold));
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setWordWrap(true);
    column->addWidget(m_reason);
    m_message = new QLabel(this);
    m_message->setFont(Theme::font(14));
    Style::setLook(m_message, "secondaryText");
    m_message->setAlignment(Qt::AlignCenter);
    column->addWidget(m_message);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("ownerAuthenticationAnswer"));
    m_field->setMinimumHeight(38);
    Style::setLook(m_field, "ownerAnswerField");
    // Return in the field confirms, the same as the OK button.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { answer(true); });
    column->addWidget(m_field);
    outer->addLayout(column);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    m_cancel = new QPushButton(this);
    Style::setLook(m_cancel, "ownerAnswerButton");
    m_cancel->setProperty("dividerRight", true);
    m_confirm = new QPushButton(tr("OK"), this);
    Style::setLook(m_confirm, "ownerAnswerButton");
    m_confirm->setProperty("emphasized", true);
    connect(m_cancel, &QPushButton::clicked, this, [this] { answer(false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { answer(true); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    outer->addLayout(buttons);
    // Fills the widgets from the stored prompt now that they exist. Any call to ask before this
    // point only stored its arguments, because m_field was still null.
    ask(m_prompt, m_answer);
}

OwnerAuthenticationDialog::~OwnerAuthenticationDialog() {
    // A dialog closed without an answer cancels, so the conversation never waits forever.
    if (m_answer) {
        m_answer(std::nullopt);
    }
}

void OwnerAuthenticationDialog::viewDidAppear(bool) {
    m_field->setFocus();
}

void OwnerAuthenticationDialog::ask(const PamOwnerAuthentication::Prompt &prompt, Answer answer) {
    m_prompt = prompt;
    m_answer = std::move(answer);
    if (!m_field) {
        return;
    }
    m_reason->setText(prompt.reason);
    m_message->setText(prompt.message.trimmed());
    m_field->clear();
    // A prompt without echo asks for a secret, so its characters are masked.
    m_field->setEchoMode(prompt.echo ? QLineEdit::Normal : QLineEdit::Password);
    m_field->setEnabled(true);
    m_confirm->setEnabled(true);
    // An empty cancel title falls back to the translated "Cancel".
    m_cancel->setText(prompt.cancelTitle.isEmpty() ? tr("Cancel") : prompt.cancelTitle);
    m_field->setFocus();
}

void OwnerAuthenticationDialog::answer(bool confirmed) {
    // The callback is taken out and cleared first. A second click or Return while the verdict is
    // pending then finds nothing and returns, until the next question re-arms it through ask.
    Answer reply = std::move(m_answer);
    m_answer = nullptr;
    if (!reply) {
        return;
    }
    // Cancel clears the field and closes the dialog before replying nullopt.
    if (!confirmed) {
        m_field->clear();
        dismiss(true);
        reply(std::nullopt);
        return;
    }
    QString text = m_field->text();
    m_field->clear();
    // The answer leaves as UTF-8 bytes. The QString is wiped at once, and the local byte array is
    // zeroed after reply returns.
    QByteArray bytes = text.toUtf8();
    wipe(text);
    // Waiting for the system's verdict.
    m_field->setEnabled(false);
    m_confirm->setEnabled(false);
    reply(bytes);
    explicit_bzero(bytes.data(), size_t(bytes.size()));
}

PamOwnerAuthentication::Prompter OwnerAuthenticationDialog::prompter() {
    PamOwnerAuthentication::Prompter prompter;
    prompter.finished = &OwnerAuthenticationDialog::closeAll;
    // Blocks the calling thread until the main-thread part answers. The promise is held in a
    // shared_ptr so that the posted lambda and the answer callbacks keep it alive.
    prompter.ask = [](const PamOwnerAuthentication::Prompt &prompt) -> std::optional<QByteArray> {
        auto promise = std::make_shared<std::promise<std::optional<QByteArray>>>();
        std::future<std::optional<QByteArray>> answered = promise->get_future();
        MainQueue::post([prompt, promise] {
            auto answer = [promise](std::optional<QByteArray> value) {
                promise->set_value(std::move(value));
            };
            // An open dialog takes the next question in place, so one conversation uses a single
            // dialog.
            if (openDialog) {
                openDialog->ask(prompt, answer);
                return;
            }
            // With no screen to present over, the question is answered as cancelled at once, which
            // releases the waiting thread.
            ViewController *presenter = Presentation::topmostInKeyWindow();
            if (!presenter) {
                Console::line(QStringLiteral("No window to ask for owner authentication in"));
                answer(std::nullopt);
                return;
            }
            openDialog = new OwnerAuthenticationDialog(prompt, answer);
            presenter->present(openDialog, true);
        });
        // Returns once set_value runs: from a button, from Return, from the destructor of an
        // unanswered dialog, or from the no-window case.
        std::optional<QByteArray> result = answered.get();
        return result;
    };
    return prompter;
}

void OwnerAuthenticationDialog::closeAll() {
    // Posted so that it can be called from any thread. It dismisses the open dialog with animation
    // and forgets it, so the next question opens a fresh one.
    MainQueue::post([] {
        if (openDialog) {
            openDialog->dismiss(true);
            openDialog = nullptr;
        }
    });
}

} // namespace vendara
