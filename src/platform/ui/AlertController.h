#pragma once

#include "platform/ui/ViewController.h"

#include <QList>

#include <functional>

class QLabel;
class QPushButton;

namespace vendara {

struct AlertAction {
    enum class Style { Default, Cancel, Destructive };
    QString title;
    Style style = Style::Default;
    // Runs after the alert has gone.
    std::function<void()> handler;
};

// A small card with a title, a message and buttons, over a dimmed window.
class AlertController : public ViewController {
    Q_OBJECT
public:
    AlertController(const QString &title, const QString &message, QWidget *parent = nullptr);

    void addAction(AlertAction action);
    const QList<AlertAction> &actions() const { return m_actions; }
    QString message() const { return m_message; }
    QList<QPushButton *> buttons() const { return m_buttons; }

    QSize sizeHint() const override;

    // Shows an alert with one "OK" button above `presenter`.
    static void show(ViewController *presenter, const QString &title, const QString &message);

protected:
    void viewDidLoad() override;

private:
    QString m_message;
    QList<AlertAction> m_actions;
    QList<QPushButton *> m_buttons;
    int m_width = 300;
};

} // namespace vendara
