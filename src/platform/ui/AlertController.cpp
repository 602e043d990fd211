/*
 * An alert card: a title and an optional message above one button per action. Actions must be
 * added before viewDidLoad, which builds the layout once, adds an OK cancel action when none were
 * given, and picks the button arrangement and card width from the widest button title. sizeHint
 * then reports the height at that width. Each button dismisses the alert and hands its action's
 * handler to dismiss.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace vendara {

namespace {
constexpr int Width = 300;
constexpr int MaxWidth = 460; // a card wider than this reads as a sheet, not an alert
// Added to each title's text advance to give the button's needed width.
constexpr int ButtonPadding = 32;
} // namespace

AlertController::AlertController(const QString &title, const QString &message, QWidget *parent)
    : ViewController(parent)
    , m_message(message) {
    setTitle(title);
    setModalPresentationStyle(ModalPresentationStyle::Alert);
}

void AlertController::addAction(AlertAction action) {
    m_actions.append(std::move(action));
}

QSize AlertController::sizeHint() const {
    // 150 is used only before a layout exists; heightForWidth answers -1 when the layout has no
    // height-for-width, so the minimum height below bounds it.
    const int height = layout() ? layout()->heightForWidth(m_width) : 150;
    return {m_width, qMax(height, layout() ? layout()->minimumSize().height() : 0)};
}

void AlertController::viewDidLoad() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *text = new QVBoxLayout;
    text->setContentsMargins(20, 20, 20, 18);
    text->setSpacing(6);
    auto *titleLabel = new QLabel(title(), this);
    titleLabel->setObjectName(QStringLiteral("alertTitle"));
    titleLabel->setFont(Theme::font(17, QFont::DemiBold));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    text->addWidget(titleLabel);
    if (!m_message.isEmpty()) {
        auto *messageLabel = new QLabel(m_message, this);
        messageLabel->setObjectName(QStringLiteral("alertMessage"));
        messageLabel->setFont(Theme::font(14));
        messageLabel->setAlignment(Qt::AlignCenter);
        messageLabel->setWordWrap(true);
        Style::setLook(messageLabel, "labelText");
        text->addWidget(messageLabel);
    }
    column->addLayout(text);

    if (m_actions.isEmpty()) {
        // With no actions, the alert would otherwise have no way to be closed.
        m_actions.append({tr("OK"), AlertAction::Style::Cancel, {}});
    }
    // Two buttons side by side when both titles fit half the card, else stacked, as tablets
    // lay them out; the card widens (to a limit) for a long title rather than cut it.
    const QFontMetrics metrics(Theme::font(17, QFont::DemiBold));
    int widest = 0;
    for (const AlertAction &action : std::as_const(m_actions)) {
        widest = qMax(widest, metrics.horizontalAdvance(action.title) + ButtonPadding);
    }
    // Example: two titles whose widest needs 120 fit in 150 and sit side by side, with a card 300
    // wide; a title needing 500 makes a stacked card 460 wide. Three or more actions always stack.
    const bool sideBySide = m_actions.size() == 2 && widest <= Width / 2;
    m_width = qBound(Width, widest, MaxWidth);
    auto *buttons = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout)
                               : static_cast<QBoxLayout *>(new QVBoxLayout);
    buttons->setSpacing(0);
    for (int i = 0; i < m_actions.size(); ++i) {
        const AlertAction &action = m_actions[i];
        auto *button = new QPushButton(action.title, this);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(46);
        Style::setLook(button, "alertButton");
        button->setProperty("alertRole", action.style == AlertAction::Style::Destructive
                                             ? QStringLiteral("destructive")
                                         : action.style == AlertAction::Style::Cancel
                                             ? QStringLiteral("cancel")
                                             : QString());
        // Only the left button of a side-by-side pair draws the divider between them.
        button->setProperty("dividerRight", sideBySide && i == 0);
        connect(button, &QPushButton::clicked, this, [this, i] {
            // The index is captured, so the action is looked up in m_actions when the button is
            // clicked.
            std::function<void()> handler = m_actions[i].handler;
            dismiss(true, handler);
        });
        m_buttons.append(button);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
}

void AlertController::show(ViewController *presenter, const QString &title,
                           const QString &message) {
    auto *alert = new AlertController(title, message);
    // With one action present, viewDidLoad adds no second OK.
    alert->addAction({tr("OK"), AlertAction::Style::Cancel, {}});
    presenter->present(alert, true);
}

} // namespace vendara
