#include "PopOverOptionsController.h"

#include "platform/Theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPointer>
#include <QPushButton>

namespace vendara {

const QStringList &PopOverOptionsController::options() {
    static const QStringList titles = {
        QStringLiteral("Case Sheet"),
        QStringLiteral("Timeline"),
        QStringLiteral("Lab Request"),
        QStringLiteral("Exercise Plan"),
    };
    return titles;
}

PopOverOptionsController::PopOverOptionsController(QWidget *parent)
    : ViewController(parent) {
    setObjectName(QStringLiteral("PopOverOptionsController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(0);
    for (int i = 0; i < options().size(); ++i) {
        if (i > 0) {
            auto *line = new QFrame(this);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::separator().name()));
            layout->addWidget(line);
        }
        auto *button = new QPushButton(options()[i], this);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setFont(Theme::font(16));
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; "
                                             "border: none; border-radius: 8px; "
                                             "text-align: left; padding: 0 14px; }"
                                             "QPushButton:pressed { background: %2; }")
                                  .arg(Theme::tint().name(), Theme::selection().name()));
        connect(button, &QPushButton::clicked, this, [this, button] { optionClicked(button); });
        m_buttons.append(button);
        layout->addWidget(button, 1);
    }
}

void PopOverOptionsController::optionClicked(QAbstractButton *sender) {
    const QString title = sender ? sender->text() : QString();
    QPointer<PopOverOptionsController> self(this);
    dismiss(true, [self, title] {
        if (self && self->optionDelegate) {
            self->optionDelegate->didSelectOption(title);
        }
    });
}

} // namespace vendara
